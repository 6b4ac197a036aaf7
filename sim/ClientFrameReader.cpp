/*
 * Splits a connection's incoming bytes into client frames and takes each frame apart. measure
 * reads only the start byte and the type byte. From there it either takes a fixed size for the
 * type or, for a page frame, walks the slots and text to find where the trailer begins. It answers
 * NeedMore, Complete with a length, or Garbage with a reason. parse is meant for the prefix that
 * measure reported Complete: it fills the fields each type carries and checks the trailing
 * checksum.
 */
#include "ClientFrameReader.h"

#include "wire/FrameFormat.h"
#include "wire/FrameType.h"
#include "wire/ServerFrameParser.h"

#include <algorithm>

namespace ClientFrameReader {

namespace {

// The byte is read as unsigned, so comparisons with marker values such as 0xFE do not depend on
// whether char is signed.
std::uint8_t at(QByteArrayView bytes, qsizetype i)
{
    return static_cast<std::uint8_t>(bytes[i]);
}

Extent garbage(const QString &reason)
{
    return {Status::Garbage, 0, reason};
}

// Returns 0 for any type without a fixed size, and measure treats 0 as an unknown type. Page
// frames are sent to measurePage before this is called.
int fixedLength(char type)
{
    switch (type) {
    case FrameType::Registration:
        return RegistrationSize;
    case FrameType::ListRequest:
    case FrameType::CannedRequest:
    case FrameType::OffLine:
        return StandardRequestSize;
    case FrameType::FollowUp:
        return FollowUpSize;
    case FrameType::ReportQuery:
        return ReportQuerySize;
    default:
        return 0;
    }
}

// A frame whose length is known: complete once all of it is there and it
// closes with the end byte.
Extent closedAt(QByteArrayView received, qsizetype length)
{
    // The size limit is checked before waiting for bytes, so an overlong page fails at once
    // instead of waiting forever for bytes that could never fit.
    if (length > MaxFrameSize)
        return garbage(QStringLiteral("frame longer than %1 bytes").arg(MaxFrameSize));
    // The default Extent means NeedMore.
    if (received.size() < length)
        return {};
    // The byte at the computed end must be the end byte. Any other byte means the type byte or the
    // layout did not match.
    if (received[length - 1] != FrameFormat::EndByte)
        return garbage(QStringLiteral("no end byte where the frame ends"));
    return {Status::Complete, static_cast<int>(length), {}};
}

// Bytes that ran out before a marker: wait for more unless the frame could
// no longer fit the client's buffer.
Extent unfinished(QByteArrayView received, const QString &missing)
{
    // Once MaxFrameSize bytes are in and the marker is still missing, no legal frame can end
    // later.
    if (received.size() >= MaxFrameSize)
        return garbage(missing + QStringLiteral(" within %1 bytes").arg(MaxFrameSize));
    return {};
}

// Frame A: 4-byte slots up to the 0xFE at a slot position, the page text up
// to 0xFF, then the checksum and the end byte.
Extent measurePage(QByteArrayView received)
{
    const qsizetype limit = std::min<qsizetype>(received.size(), MaxFrameSize);
    qsizetype i = PageSlotsOffset;
    // Only every fourth byte from PageSlotsOffset is tested, so 0xFE inside a slot never ends the
    // list. For example, with two slots the slots start at 23 and 27 and the separator sits at 31.
    while (i < limit && at(received, i) != FrameFormat::RecordEnd)
        i += SlotSize;
    if (i >= limit)
        return unfinished(received, QStringLiteral("no recipient separator"));
    qsizetype j = i + 1;
    while (j < limit && at(received, j) != FrameFormat::ListEnd)
        ++j;
    if (j >= limit)
        return unfinished(received, QStringLiteral("no end of page text"));
    // j + 1 counts through the 0xFF byte, and TrailerSize adds the checksum and the end byte.
    return closedAt(received, j + 1 + FrameFormat::TrailerSize);
}

// Gives an empty string when the field would run past the frame, so a short frame leaves the field
// empty instead of reading out of range.
QString textAt(QByteArrayView bytes, qsizetype offset, qsizetype size)
{
    if (offset + size > bytes.size())
        return {};
    return ServerFrameParser::zeroTerminatedText(bytes.sliced(offset, size));
}

void parsePage(QByteArrayView bytes, ClientFrame &frame)
{
    frame.listVersion = textAt(bytes, 20, 3);
    qsizetype i = PageSlotsOffset;
    // This is the same slot walk as in measurePage, but it also stops when a whole slot no longer
    // fits in the bytes.
    while (i + SlotSize <= bytes.size() && at(bytes, i) != FrameFormat::RecordEnd) {
        frame.recipientSlots.append(bytes.sliced(i, SlotSize).toByteArray());
        i += SlotSize;
    }
    // No separator was found, so the frame keeps its slots and gets no page text.
    if (i >= bytes.size())
        return;
    // The text starts after the separator and ends at the first 0xFF. For frames that measure
    // accepted, that byte is known to be present.
    const QByteArrayView text = bytes.sliced(i + 1);
    const qsizetype end = text.indexOf(static_cast<char>(FrameFormat::ListEnd));
    if (end >= 0)
        frame.pageText = FrameFormat::textFromWire(text.first(end));
}

bool checksumHolds(QByteArrayView bytes)
{
    if (bytes.size() < FrameFormat::MinimumFrameSize + FrameFormat::TrailerSize)
        return false;
    const qsizetype summed = bytes.size() - FrameFormat::TrailerSize;
    // The checksum is the two bytes just before the end byte, high byte first. It covers every
    // byte before them.
    const std::uint16_t sent =
        static_cast<std::uint16_t>(at(bytes, summed) << 8 | at(bytes, summed + 1));
    return FrameFormat::checksum(bytes.first(summed)) == sent;
}

} // namespace

// Checks run in the order bytes arrive: a wrong start byte is reported from one byte, and the type
// needs TypeOffset + 1 bytes.
Extent measure(QByteArrayView received)
{
    if (received.isEmpty())
        return {};
    if (received[0] != FrameFormat::StartByte)
        return garbage(QStringLiteral("wrong start byte"));
    if (received.size() <= FrameFormat::TypeOffset)
        return {};
    const char type = received[FrameFormat::TypeOffset];
    if (type == FrameType::Page)
        return measurePage(received);
    const int length = fixedLength(type);
    if (length == 0)
        return garbage(QStringLiteral("unknown frame type 0x%1")
                           .arg(static_cast<std::uint8_t>(type), 2, 16, QLatin1Char('0')));
    return closedAt(received, length);
}

ClientFrame parse(QByteArrayView bytes)
{
    ClientFrame frame;
    // A frame too short for the header fields comes back with its defaults.
    if (bytes.size() < FrameFormat::MinimumFrameSize)
        return frame;
    frame.type = bytes[FrameFormat::TypeOffset];
    frame.header = bytes.sliced(FrameFormat::HeaderOffset, FrameFormat::HeaderSize).toByteArray();
    frame.clientId = textAt(bytes, FrameFormat::ClientIdOffset, FrameFormat::ClientIdSize);
    switch (frame.type) {
    case FrameType::Registration:
        // A registration frame also carries a flag at offset 22, then shares the list-version
        // field with the request types.
        if (bytes.size() > 22)
            frame.registrationFlag = bytes[22];
        [[fallthrough]];
    case FrameType::ListRequest:
    case FrameType::CannedRequest:
    case FrameType::OffLine:
        frame.listVersion = textAt(bytes, 19, 3);
        break;
    case FrameType::Page:
        parsePage(bytes, frame);
        break;
    case FrameType::ReportQuery:
        frame.startDate = textAt(bytes, 20, 8);
        frame.endDate = textAt(bytes, 32, 8);
        break;
    default:
        break;
    }
    // The checksum is checked for every type, and ServerLogic::answer closes the connection when
    // it fails.
    frame.checksumOk = checksumHolds(bytes);
    return frame;
}

} // namespace ClientFrameReader
