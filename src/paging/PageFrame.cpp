/*
 * Lays out client frame A byte by byte in the send buffer, but only after checking that the whole
 * frame fits. The size helpers let callers make the same check before they build anything.
 * FrameFormat writes the envelope and closes the frame, returning the length stored in SendLength.
 */
#include "paging/PageFrame.h"

#include "wire/FrameFormat.h"
#include "wire/FrameType.h"

#include <algorithm>

namespace PageFrame {

QByteArray everybodySlot()
{
    // The explicit size keeps the trailing zero byte, which a length taken from the literal would
    // stop at.
    return QByteArray("999\0", SlotSize);
}

qsizetype frameSize(qsizetype slotCount, qsizetype textSize)
{
    // Two recipients and a 20-byte text make 28 + 8 + 20 = 56 bytes.
    return FixedSize + SlotSize * slotCount + textSize;
}

bool fitsSendBuffer(qsizetype slotCount, qsizetype textSize)
{
    return frameSize(slotCount, textSize) <= FrameBuffer::SendBufferSize;
}

QString pageText(const QString &fromWord, const QString &senderName, const QString &message)
{
    return fromWord + u' ' + senderName + u":\r\n" + message;
}

bool buildPageFrame(FrameBuffer &buffer, QByteArrayView clientIdField, const QString &listVersion,
                    const QList<QByteArray> &slots, QByteArrayView pageText)
{
    if (!fitsSendBuffer(slots.size(), pageText.size()))
        return false;
    // Longer versions are cut to three bytes; shorter ones are padded with zero bytes in the loop
    // below.
    const QByteArray version = FrameFormat::textToWire(listVersion).left(ListVersionSize);
    char *bytes = buffer.SendBuffer.data();
    int i = FrameFormat::writeEnvelope(bytes, FrameFormat::ContentHeader, clientIdField,
                                       FrameType::Page);
    bytes[i++] = '0';
    for (int k = 0; k < ListVersionSize; ++k)
        bytes[i++] = k < version.size() ? version[k] : '\0';
    for (const QByteArray &slot : slots) {
        Q_ASSERT(slot.size() == SlotSize);
        // copy_n returns the end of what it wrote, so its distance from bytes is the next write
        // offset.
        i = static_cast<int>(std::copy_n(slot.constData(), SlotSize, bytes + i) - bytes);
    }
    bytes[i++] = static_cast<char>(FrameFormat::RecordEnd);
    i = static_cast<int>(std::copy_n(pageText.data(), pageText.size(), bytes + i) - bytes);
    bytes[i++] = static_cast<char>(FrameFormat::ListEnd);
    buffer.SendLength = FrameFormat::closeFrame(bytes, i);
    return true;
}

} // namespace PageFrame
