#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// How a script's request ended: the exit status of quorvel-page, what goes
// to standard output, the one line for standard error and any warnings
// before it (a message the filter changed).
struct ScriptResult {
    enum Status : int {
        Done = 0,
        BadInput = 1,
        Unusable = 2, // not registered, directory unusable or locked, sign-on refused
        Unreachable = 3,
        ListsOutOfDate = 4,
        TransmissionsFailed = 5,
    };

    int status = Done;
    QByteArray output;
    QString error;
    QStringList warnings;

    // `text` safe for a terminal: control characters (C0, DEL, C1) and
    // bidirectional overrides as visible escapes (\x1b, \u202e), so no
    // server text can move the cursor, recolour or hide what follows.
    static QString visible(const QString &text);

    QByteArray toJson() const;
    static std::optional<ScriptResult> fromJson(const QByteArray &json);
};
