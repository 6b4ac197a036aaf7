#pragma once

#include "paging/PageDraft.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class ClientStore;
class FrameSender;
class Notifier;

// Checks a page, turns it into frame A and hands it to the server link.
// Every refusal is shown to the operator; the draft itself is never changed,
// so the same page can be sent again. Runs on the window thread, as does the
// request queue's follow-up frame, so the two never build in the frame buffer
// at the same time.
class PageSender final {
public:
    using Outcome = PageOutcome;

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
