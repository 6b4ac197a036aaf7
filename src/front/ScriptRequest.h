#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What a script asks of the client: a page, a stored list, a list update,
// the delivery report or the directory's registration. It travels as one line of JSON over the
// local socket.
struct ScriptRequest {
    enum class Kind { Page, List, UpdateLists, Report, Register };
    // A name of the command line: a person (--to) or a group (--group).
    struct Recipient {
        bool group = false;
        QString name;
        bool operator==(const Recipient &) const = default;
    };

    // Long enough for a storm of a hundred pages, each a few tenths of a second.
    static constexpr int DefaultTurnWaitSeconds = 120;
    // The waits a caller may ask for: an hour is longer than any answer or
    // storm takes, and keeps every timer's milliseconds far inside an int.
    static constexpr int MinWaitSeconds = 1;
    static constexpr int MaxWaitSeconds = 3600;
    static constexpr int MinTurnWaitSeconds = 0;
    static constexpr int MaxTurnWaitSeconds = 3600;
    // Why `waitSeconds` cannot be used, or empty.
    QString waitProblem() const;

    Kind kind = Kind::Page;
    QList<Recipient> recipients; // in the order given
    bool everybody = false;
    QString sender; // empty: the client ID
    QString message;
    bool truncate = false;
    int waitSeconds = 15;
    // How long the command waits for its turn behind other calls in the
    // same directory (not sent: it is the command's own).
    int turnWaitSeconds = DefaultTurnWaitSeconds;
    QString list; // recipients, groups or canned
    QDate from;
    QDate to;
    // Register: the server and the client ID, as the registration window takes them.
    QString serverIp;
    QString serverPort;
    QString clientId;

    QByteArray toJson() const;
    static std::optional<ScriptRequest> fromJson(const QByteArray &json);
};
