#pragma once

#include "paging/RecipientEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class ClientStore;
class FrameSender;
class Notifier;

// A page as the send panel holds it when the operator presses Send.
struct PageDraft {
    QList<RecipientEntry> recipients;
    bool everybody = false; // "All": the list is neither needed nor used
    QString sender;         // as typed; blank means the client ID below
    QString message;
    QString clientId; // the registration window's client-ID field, as typed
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

// Checks a page, turns it into frame A and hands it to the server link.
// Every refusal is shown to the operator; the draft itself is never changed,
// so the same page can be sent again. Runs on the window thread, as does the
// request queue's follow-up frame, so the two never build in the frame buffer
// at the same time.
class PageSender final {
public:
    enum class Outcome {
        Sent,         // handed to the link (which sends nothing without a server address)
        NoRecipients, // the operator is to pick recipients
        NoMessage,    // the operator is to type a message
        Refused,      // shown why; nothing was sent
    };

    // Who sends: the wording of the sender line and the client-ID field of the frame.
    struct Origin {
        QString fromWord;
        QByteArrayView clientIdField;
    };

    PageSender(Notifier &notifier, FrameSender &frames);
    Q_DISABLE_COPY_MOVE(PageSender)

    // Without a store (the session has not started) the checks still run
    // and nothing is sent.
    Outcome send(const PageDraft &draft, ClientStore *store, const Origin &origin);

    // The name on the sender line: the sender field without its blanks, or
    // the client ID when the field is blank.
    static QString senderName(const PageDraft &draft);

    // The rules every page meets, typed in the window or asked for by a
    // script: someone to page, a message that is not blank, and a sender of
    // at most ComposeKeys::SenderMaxLength characters without its blanks.
    static bool hasRecipients(const PageDraft &draft);
    static bool hasMessage(QStringView message);
    static bool senderFits(const QString &sender);

private:
    // One slot per entry in list order, or nothing when an entry has no
    // usable serial number (shown, naming the entry).
    std::optional<QList<QByteArray>> lookUpSlots(ClientStore &store,
                                                 const QList<RecipientEntry> &recipients);

    Notifier &m_notifier;
    FrameSender &m_frames;
};
