/*
 * Builds the simulated server's reply frames byte by byte. Each public builder assembles a body
 * from fixed-size zero-padded slots, separator bytes and list-end markers. It then hands the body
 * to frame, which wraps it with FrameFormat::buildFrame using the standard header and the client's
 * ID field. Report answers are split into chunks of RecordsPerFullPart records, and each chunk
 * becomes a full part or the last part. A part that would overflow the client's send buffer is
 * rebuilt with messages cut to a length found by binary search.
 */
#include "ServerFrameBuilder.h"

#include "wire/FrameBuffer.h"
#include "wire/FrameFormat.h"
#include "wire/FrameType.h"
#include "wire/ServerFrameParser.h"

namespace ServerFrameBuilder {

namespace {

using namespace ServerFrameParser;

// Fixed-size slot: the text cut to the slot, zero padded.
QByteArray slot(const QString &text, int size)
{
    // Longer text is cut and shorter text is padded with zeros, so every slot is exactly size
    // bytes long.
    QByteArray bytes = FrameFormat::textToWire(text).left(size);
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

// Report fields may not hold the separators; such bytes become '?'.
QByteArray reportField(const QString &text)
{
    // Any byte with the value FieldSeparator or higher is replaced, so all field bytes stay below
    // the separator value.
    QByteArray bytes = FrameFormat::textToWire(text).left(MaxFieldSize);
    for (char &byte : bytes) {
        if (static_cast<std::uint8_t>(byte) >= FrameFormat::FieldSeparator)
            byte = '?';
    }
    // An empty field becomes one space, so two separators never sit side by side.
    return bytes.isEmpty() ? QByteArray(" ") : bytes;
}

QByteArray reportRecord(const ReportRecord &record)
{
    const char separator = static_cast<char>(FrameFormat::FieldSeparator);
    // Each record is five fields joined by FieldSeparator and closed by RecordEnd.
    return reportField(record.sender) + separator + reportField(record.recipient) + separator +
           reportField(record.sendTime) + separator + reportField(record.status) + separator +
           reportField(record.message) + static_cast<char>(FrameFormat::RecordEnd);
}

QByteArray listRecords(const QList<ListRecord> &records)
{
    QByteArray bytes;
    for (const ListRecord &record : records)
        bytes += slot(record.serial, SerialSize) + slot(record.name, NameSize);
    return bytes;
}

QByteArray oneByteAnswer(const QString &clientId, char type, int padding, char value)
{
    // The zero-digit padding moves the answer byte to its offset in the body. Callers pass that
    // offset minus BodyOffset.
    return frame(clientId, type, QByteArray(padding, '0') + value);
}

bool checksumHasListEnd(const QByteArray &bytes)
{
    const std::uint16_t sum = FrameFormat::checksum(bytes);
    return (sum >> 8) == FrameFormat::ListEnd || (sum & 0xFF) == FrameFormat::ListEnd;
}

// A full part: 40 records, each followed by a byte the client skips. The
// last skip byte is chosen so that the checksum holds no 0xFF, which would
// make the part read as the last one.
QByteArray fullPart(const QString &clientId, std::uint8_t partCode,
                    const QList<ReportRecord> &records)
{
    // The body starts with three '0' bytes, followed by the part code.
    QByteArray body("000");
    body.append(static_cast<char>(partCode));
    for (const ReportRecord &record : records)
        body += reportRecord(record) + '\0';
    // Tries skip values 0 to 7 in the final byte, rebuilding the whole frame each time. It keeps
    // the first frame whose checksum over everything before the trailer has no ListEnd byte.
    for (char skip = 0; skip < 8; ++skip) {
        body[body.size() - 1] = skip;
        const QByteArray candidate = frame(clientId, FrameType::Report, body);
        if (!checksumHasListEnd(candidate.first(candidate.size() - FrameFormat::TrailerSize)))
            return candidate;
    }
    // If all eight values fail, the body still holds skip value 7 and is sent that way.
    return frame(clientId, FrameType::Report, body);
}

QByteArray lastPart(const QString &clientId, std::uint8_t partCode,
                    const QList<ReportRecord> &records)
{
    QByteArray body("000");
    body.append(static_cast<char>(partCode));
    for (const ReportRecord &record : records)
        body += reportRecord(record);
    // The last part ends with ListEnd instead of skip bytes.
    body.append(static_cast<char>(FrameFormat::ListEnd));
    return frame(clientId, FrameType::Report, body);
}

QByteArray part(const QString &clientId, std::uint8_t partCode, const QList<ReportRecord> &records,
                bool last)
{
    return last ? lastPart(clientId, partCode, records) : fullPart(clientId, partCode, records);
}

QList<ReportRecord> withMessagesCut(QList<ReportRecord> records, qsizetype length)
{
    for (ReportRecord &record : records)
        record.message.truncate(length);
    return records;
}

// The client reads each part into its 8192-byte buffer, but 40 records with
// long messages need more. Such a part carries the messages cut to the
// longest length that still fits.
QByteArray fittingPart(const QString &clientId, std::uint8_t partCode,
                       const QList<ReportRecord> &records, bool last)
{
    const QByteArray whole = part(clientId, partCode, records, last);
    if (whole.size() <= FrameBuffer::SendBufferSize)
        return whole;
    // Binary search on message length: fits holds a length taken to fit and tooLong one known not
    // to fit, and they close in until they are adjacent. fits starts at 1 without being tested, so
    // the result is never below 1.
    qsizetype fits = 1;
    qsizetype tooLong = MaxFieldSize + 1;
    while (tooLong - fits > 1) {
        const qsizetype length = (fits + tooLong) / 2;
        if (part(clientId, partCode, withMessagesCut(records, length), last).size() <=
            FrameBuffer::SendBufferSize)
            fits = length;
        else
            tooLong = length;
    }
    return part(clientId, partCode, withMessagesCut(records, fits), last);
}

} // namespace

QByteArray frame(const QString &clientId, char type, const QByteArray &body)
{
    return FrameFormat::buildFrame(FrameFormat::StandardHeader,
                                   FrameFormat::clientIdField(clientId), type, body);
}

QByteArray listVersionNotice(const QString &clientId, char status)
{
    return oneByteAnswer(clientId, FrameType::ListVersionNotice,
                         NoticeStatusOffset - FrameFormat::BodyOffset, status);
}

QByteArray registrationResult(const QString &clientId, char result)
{
    return oneByteAnswer(clientId, FrameType::RegistrationResult,
                         ResultOffset - FrameFormat::BodyOffset, result);
}

QByteArray closeGrant(const QString &clientId, char answer)
{
    return oneByteAnswer(clientId, FrameType::CloseGrant, ResultOffset - FrameFormat::BodyOffset,
                         answer);
}

QByteArray transmissionResult(const QString &clientId, std::uint8_t failed)
{
    return frame(clientId, FrameType::TransmissionResult, QByteArray(1, static_cast<char>(failed)));
}

QByteArray lists(const QString &clientId, const QString &version,
                 const QList<ListRecord> &recipients,
                 const std::optional<QList<ListRecord>> &groups)
{
    // The body is the version slot and the recipient records, then, only when groups is set,
    // RecordEnd and the group records, closed by ListEnd. An empty list of groups still writes
    // RecordEnd, while std::nullopt does not.
    QByteArray body = slot(version, ListVersionSize) + listRecords(recipients);
    if (groups) {
        body.append(static_cast<char>(FrameFormat::RecordEnd));
        body += listRecords(*groups);
    }
    body.append(static_cast<char>(FrameFormat::ListEnd));
    return frame(clientId, FrameType::Lists, body);
}

QByteArray canned(const QString &clientId, const QStringList &texts)
{
    QByteArray body("000");
    for (const QString &text : texts)
        body += slot(text, CannedSlotSize);
    body.append(static_cast<char>(FrameFormat::ListEnd));
    return frame(clientId, FrameType::Canned, body);
}

QList<QByteArray> reportParts(const QString &clientId, const QList<ReportRecord> &records)
{
    // With no records there is one part whose body is "000" followed by code byte 0.
    if (records.isEmpty())
        return {frame(clientId, FrameType::Report, QByteArray("000") + '\0')};
    QList<QByteArray> parts;
    for (qsizetype first = 0; first < records.size(); first += RecordsPerFullPart) {
        const QList<ReportRecord> chunk = records.mid(first, RecordsPerFullPart);
        // Example with 85 records: records 0–39 become a full part with code 1, records 40–79 a
        // full part with code 2, and records 80–84 the last part with code 2. With exactly 40
        // records, the single chunk has code 1 and is the last part.
        const std::uint8_t code = first == 0 ? 1 : 2;
        const bool last = first + RecordsPerFullPart >= records.size();
        parts.append(fittingPart(clientId, code, chunk, last));
    }
    return parts;
}

} // namespace ServerFrameBuilder
