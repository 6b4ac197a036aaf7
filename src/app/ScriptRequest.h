#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What a script asks of the client: a page, a stored list, a list update or
// the delivery report. It travels as one line of JSON over the local socket.
struct ScriptRequest {
    enum class Kind { Page, List, UpdateLists, Report };
    // A name of the command line: a person (--to) or a group (--group).
    struct Recipient {
        bool group = false;
        QString name;
        bool operator==(const Recipient &) const = default;
    };

    Kind kind = Kind::Page;
    QList<Recipient> recipients; // in the order given
    bool everybody = false;
    QString sender; // empty: the client ID
    QString message;
    bool truncate = false;
    int waitSeconds = 15;
    QString list; // recipients, groups or canned
    QDate from;
    QDate to;

    QByteArray toJson() const;
    static std::optional<ScriptRequest> fromJson(const QByteArray &json);
};
