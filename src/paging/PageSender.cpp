/*
 * Checks a page draft in a fixed order: recipients, message, store, then frame size. It then turns
 * recipients into four-byte serial slots from the store, builds frame A in the FrameSender's
 * buffer and asks it to send. Each failed check returns its own outcome before the buffer is
 * touched. Failed look-ups and database errors are shown through the Notifier.
 */
#include "paging/PageSender.h"

#include "lang/Messages.h"
#include "lang/Notifier.h"
#include "link/FrameSender.h"
#include "paging/ComposeKeys.h"
#include "paging/MessageText.h"
#include "paging/PageFrame.h"
#include "store/ClientStore.h"
#include "store/DatabaseError.h"
#include "wire/FrameFormat.h"

PageSender::PageSender(Notifier &notifier, FrameSender &frames)
    : m_notifier(notifier)
    , m_frames(frames)
{
}

QString PageSender::senderName(const PageDraft &draft)
{
    const QString sender = draft.sender.trimmed();
    // A sender made only of blanks counts as none, so the trimmed client ID takes its place.
    return sender.isEmpty() ? draft.clientId.trimmed() : sender;
}

bool PageSender::hasRecipients(const PageDraft &draft)
{
    return draft.everybody || !draft.recipients.isEmpty();
}

bool PageSender::hasMessage(QStringView message)
{
    return !MessageText::isBlank(message);
}

bool PageSender::senderFits(const QString &sender)
{
    return sender.trimmed().size() <= ComposeKeys::SenderMaxLength;
}

PageSender::Outcome PageSender::send(const PageDraft &draft, ClientStore *store,
                                     const Origin &origin)
{
    if (!hasRecipients(draft)) {
        m_notifier.showMessage(Messages::Msg01);
        return Outcome::NoRecipients;
    }
    if (!hasMessage(draft.message)) {
        m_notifier.showMessage(Messages::Msg02);
        return Outcome::NoMessage;
    }
    // No session yet: the checks above still ran, but here nothing is shown and nothing is built.
    if (!store)
        return Outcome::Refused;
    const QByteArray text = FrameFormat::textToWire(
        PageFrame::pageText(origin.fromWord, senderName(draft), draft.message));
    // Everybody takes exactly one slot, whatever the list holds. Three recipients and a 40-byte
    // text need 28 + 12 + 40 = 80 bytes.
    const qsizetype slotCount = draft.everybody ? 1 : draft.recipients.size();
    // Checked before the look-ups: a list this long would only be looked up in vain.
    if (!PageFrame::fitsSendBuffer(slotCount, text.size())) {
        m_notifier.showMessage(Messages::Msg22);
        return Outcome::Refused;
    }
    try {
        const std::optional<QList<QByteArray>> slots =
            draft.everybody ? QList<QByteArray>{PageFrame::everybodySlot()}
                            : lookUpSlots(*store, draft.recipients);
        if (!slots)
            return Outcome::Refused;
        // The result is not checked because the same slot count and text already passed
        // fitsSendBuffer above.
        PageFrame::buildPageFrame(m_frames.sendBuffer(), origin.clientIdField, store->listVersion(),
                                  *slots, text);
    } catch (const DatabaseError &error) {
        m_notifier.showError(error.text());
        return Outcome::Refused;
    }
    // This sits after the try block, so a database error returns before anything is handed to the
    // link.
    m_frames.sendBuiltFrame();
    return Outcome::Sent;
}

std::optional<QList<QByteArray>> PageSender::lookUpSlots(ClientStore &store,
                                                         const QList<RecipientEntry> &recipients)
{
    QList<QByteArray> slots;
    slots.reserve(recipients.size());
    for (const RecipientEntry &entry : recipients) {
        const std::optional<QString> serial = entry.kind == RecipientKind::Person
                                                  ? store.recipientSerial(entry.text)
                                                  : store.groupSerial(entry.text);
        // A missing serial becomes an empty string and fails the size check below, just like a
        // short one.
        const QByteArray wire = FrameFormat::textToWire(serial.value_or(QString()));
        // The name left the lists since it was picked, or its number is cut
        // short: a slot of the wrong size would shift every byte after it.
        if (wire.size() < PageFrame::SlotSize) {
            m_notifier.showError(m_notifier.langText(Messages::Msg21).arg(entry.text));
            return std::nullopt;
        }
        // A serial longer than four bytes is cut to SlotSize.
        slots.append(wire.left(PageFrame::SlotSize));
    }
    return slots;
}
