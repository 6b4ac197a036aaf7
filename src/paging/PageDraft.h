#pragma once

#include "paging/RecipientEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A page as the send panel holds it when the operator presses Send.
struct PageDraft {
    QList<RecipientEntry> recipients;
    bool everybody = false; // "All": the list is neither needed nor used
    QString sender;         // as typed; blank means the client ID below
    QString message;
    QString clientId; // the registration window's client-ID field, as typed
};

// What became of a page the operator (or a script) sent.
enum class PageOutcome {
    Sent,         // handed to the link (which sends nothing without a server address)
    NoRecipients, // the operator is to pick recipients
    NoMessage,    // the operator is to type a message
    Refused,      // shown why; nothing was sent
};

// A page a script asks for: names of the stored lists, and texts as
// monitoring systems write them.
struct ScriptPageRequest {
    struct Name {
        bool group = false;
        QString name;
    };
    QList<Name> names; // in the order given
    bool everybody = false;
    QString sender;
    QString message;
    bool truncate = false;
};

// The page made of a script's request, or why there is none (`problem`);
// `warnings` say what the text rules changed, either way.
struct ScriptPageDraft {
    std::optional<PageDraft> draft;
    QString problem;
    QStringList warnings;
};
