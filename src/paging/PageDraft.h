#pragma once

#include "paging/RecipientEntry.h"

#include <QList>
#include <QString>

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
