#include "wire/ServerFrameReader.h"

#include "wire/FrameFormat.h"
#include "wire/FrameType.h"
#include "wire/ServerFrameParser.h"

#include <algorithm>
#include <array>

namespace Parser = ServerFrameParser;

namespace {

std::uint8_t at(QByteArrayView bytes, qsizetype i)
{
    return static_cast<std::uint8_t>(bytes[i]);
}

bool hasEndByteAfterChecksum(QByteArrayView bytes, int bodyEnd)
{
    const qsizetype endByte = bodyEnd + FrameFormat::TrailerSize - 1;
    return endByte < bytes.size() && bytes[endByte] == FrameFormat::EndByte;
}

// The first end byte at or after the place the closing of a body ending at
// `bodyEnd` would take, whose two bytes before it hold the checksum of
// everything before them. Returns the frame's length.
std::optional<int> verifiedClosing(QByteArrayView bytes, int bodyEnd)
{
    std::uint16_t sum =
        FrameFormat::checksum(bytes.first(std::min<qsizetype>(bodyEnd, bytes.size())));
    for (qsizetype checksumAt = bodyEnd; checksumAt + 2 < bytes.size(); ++checksumAt) {
        const std::uint16_t stated =
            static_cast<std::uint16_t>(at(bytes, checksumAt) << 8 | at(bytes, checksumAt + 1));
        if (bytes[checksumAt + 2] == FrameFormat::EndByte && stated == sum)
            return static_cast<int>(checksumAt + FrameFormat::TrailerSize);
        sum = static_cast<std::uint16_t>(sum + at(bytes, checksumAt));
    }
    return std::nullopt;
}

// A full part is 40 records with a skipped byte after each, and holds no
// 0xFF: a last part of exactly 40 records would otherwise read as one, its
// end marker taken for the fortieth skipped byte.
int fullPartEnd(QByteArrayView bytes)
{
    const Parser::ReportPart full =
        Parser::parseReportPart(bytes, Parser::ReportLayout::Full, Parser::Keep::Nothing);
    if (full.malformed || full.end < Parser::ReportRecordsOffset)
        return -1;
    const QByteArrayView records =
        bytes.sliced(Parser::ReportRecordsOffset, full.end - Parser::ReportRecordsOffset);
    return records.contains(static_cast<char>(FrameFormat::ListEnd)) ? -1 : full.end;
}

// Where the bodies of the fixed-size answers end.
constexpr int NoticeBodyEnd = 24;  // frame a
constexpr int ResultBodyEnd = 23;  // frames r and o
constexpr int FailureBodyEnd = 20; // frame s

// Where the body of a frame of a known type other than a report part ends,
// -1 while it is incomplete, or nothing for a type the client does not know.
std::optional<int> bodyEnd(QByteArrayView bytes, char type)
{
    switch (type) {
    case FrameType::ListVersionNotice:
        return NoticeBodyEnd;
    case FrameType::RegistrationResult:
    case FrameType::CloseGrant:
        return ResultBodyEnd;
    case FrameType::TransmissionResult:
        return FailureBodyEnd;
    case FrameType::Lists:
        return Parser::parseLists(bytes).end;
    case FrameType::Canned:
        return Parser::parseCanned(bytes).end;
    default:
        return std::nullopt;
    }
}

using Part = ServerFrame::Part;

struct BodyEnd {
    int end = -1;
    Part part = Part::NotAPart;
};

struct BodyEnds {
    std::array<BodyEnd, 2> ends;
    int count = 0;
    void add(int end, Part part)
    {
        if (end >= 0)
            ends[static_cast<std::size_t>(count++)] = {end, part};
    }
    const BodyEnd *begin() const { return ends.data(); }
    const BodyEnd *end() const { return ends.data() + count; }
};

// Where a known frame's body may end, most likely first. A report part may
// be read two ways, and only its closing bytes tell which is meant.
std::optional<BodyEnds> candidateBodyEnds(QByteArrayView bytes)
{
    const std::optional<char> type = Parser::frameType(bytes);
    if (!type)
        return BodyEnds{};
    BodyEnds candidates;
    if (*type != FrameType::Report) {
        const std::optional<int> end = bodyEnd(bytes, *type);
        if (!end)
            return std::nullopt;
        candidates.add(*end, Part::NotAPart);
        return candidates;
    }
    const std::optional<std::uint8_t> code = Parser::byteAt(bytes, Parser::PartCodeOffset);
    if (code && *code == 0) {
        candidates.add(Parser::ReportRecordsOffset, Part::Last); // no rows: the report ends
        return candidates;
    }
    candidates.add(fullPartEnd(bytes), Part::Full);
    const Parser::ReportPart last =
        Parser::parseReportPart(bytes, Parser::ReportLayout::Last, Parser::Keep::Nothing);
    if (!last.malformed)
        candidates.add(last.end, Part::Last);
    return candidates;
}

// A complete frame at the start of some bytes: its length, closing bytes
// included, and the body end and layout that reading took.
struct Cut {
    int length = 0;
    BodyEnd body;
};

// The shortest frame any reading allows. Whether a length is allowed depends
// only on the bytes before it, so the answer is the same however the stream
// was cut. Of readings that cut the same frame, one whose closing follows
// its body directly explains it best, then the likelier (the full part).
std::optional<Cut> shortestCut(QByteArrayView bytes)
{
    std::optional<Cut> shortest;
    bool shortestCloses = false;
    const auto consider = [&](std::optional<int> length, BodyEnd body) {
        if (!length)
            return;
        const bool closes = *length == body.end + FrameFormat::TrailerSize;
        if (!shortest || *length < shortest->length ||
            (*length == shortest->length && closes && !shortestCloses)) {
            shortest = Cut{*length, body};
            shortestCloses = closes;
        }
    };
    const std::optional<BodyEnds> candidates = candidateBodyEnds(bytes);
    if (!candidates) {
        // An unknown type: skipped to its closing bytes once they can be found.
        if (bytes.size() >= FrameFormat::MinimumFrameSize) {
            const std::optional<int> length = verifiedClosing(bytes, FrameFormat::BodyOffset);
            consider(length, {length.value_or(0) - FrameFormat::TrailerSize, Part::NotAPart});
        }
        return shortest;
    }
    for (const BodyEnd &body : *candidates) {
        if (body.end > bytes.size())
            continue;
        // The end byte where the layout puts it, whatever the checksum says;
        // past extra bytes, only a closing whose checksum holds.
        if (hasEndByteAfterChecksum(bytes, body.end))
            consider(body.end + FrameFormat::TrailerSize, body);
        consider(verifiedClosing(bytes, body.end), body);
    }
    return shortest;
}

// The first reading whose body has all come, and one whose body ends exactly
// where the bytes do.
std::optional<BodyEnd> firstCompleteBody(QByteArrayView bytes)
{
    if (const std::optional<BodyEnds> candidates = candidateBodyEnds(bytes)) {
        for (const BodyEnd &body : *candidates) {
            if (body.end <= bytes.size())
                return body;
        }
    }
    return std::nullopt;
}

std::optional<BodyEnd> bodyEndingAt(QByteArrayView bytes)
{
    if (const std::optional<BodyEnds> candidates = candidateBodyEnds(bytes)) {
        for (const BodyEnd &body : *candidates) {
            if (body.end == bytes.size())
                return body;
        }
    }
    return std::nullopt;
}

// A reading whose body ends where the bytes do, or whose closing has begun
// there: the checksum's first byte or both, the end byte still to come. Only
// the first reading whose body has all come may be it, the one the stream's
// end would give (firstCompleteBody): a longer reading that happens to end
// at a read's end must not give a frame that the whole stream would not.
std::optional<BodyEnd> bodyEndingAtReadEnd(QByteArrayView bytes)
{
    const std::optional<BodyEnd> body = firstCompleteBody(bytes);
    if (!body)
        return std::nullopt;
    const qsizetype closingHeld = bytes.size() - body->end;
    if (closingHeld >= FrameFormat::TrailerSize)
        return std::nullopt;
    const std::uint16_t sum = FrameFormat::checksum(bytes.first(body->end));
    const std::array<char, 2> checksum{static_cast<char>(sum >> 8), static_cast<char>(sum & 0xFF)};
    if (bytes.sliced(body->end) != QByteArrayView(checksum.data(), closingHeld))
        return std::nullopt;
    return body;
}

ServerFrame frameOf(QByteArray bytes, BodyEnd body)
{
    const char type =
        bytes.size() > FrameFormat::TypeOffset ? bytes[FrameFormat::TypeOffset] : '\0';
    return {std::move(bytes), type, body.end, body.part};
}

} // namespace

qsizetype ServerFrameReader::append(QByteArrayView bytes)
{
    const qsizetype taken = std::min(bytes.size(), room());
    m_held.append(bytes.first(taken));
    return taken;
}

std::optional<int> ServerFrameReader::frameLength(QByteArrayView bytes)
{
    const std::optional<Cut> cut = shortestCut(bytes);
    return cut ? std::optional<int>(cut->length) : std::nullopt;
}

std::optional<int> ServerFrameReader::completeBodyEnd(QByteArrayView bytes)
{
    const std::optional<BodyEnd> body = firstCompleteBody(bytes);
    return body ? std::optional<int>(body->end) : std::nullopt;
}

bool ServerFrameReader::bodyEndsAt(QByteArrayView bytes)
{
    return bodyEndingAt(bytes).has_value();
}

bool ServerFrameReader::settleGivenBody()
{
    if (m_given == 0)
        return true;
    const QByteArrayView after = QByteArrayView(m_held).sliced(m_given);
    if (const std::optional<int> length = frameLength(m_held)) {
        m_held.remove(0, *length); // the given body's closing: already handled
        m_given = 0;
        return true;
    }
    if (frameLength(after)) {
        m_held.remove(0, m_given); // no closing came: the next frame did
        m_given = 0;
        return true;
    }
    return false;
}

std::optional<ServerFrame> ServerFrameReader::readEnded()
{
    if (!settleGivenBody()) {
        // A complete body after the given one, and still no closing for that:
        // the server leaves them off.
        const QByteArrayView after = QByteArrayView(m_held).sliced(m_given);
        if (!bodyEndingAtReadEnd(after))
            return std::nullopt;
        m_held.remove(0, m_given);
        m_given = 0;
    }
    if (m_held.isEmpty() || frameLength(m_held))
        return std::nullopt;
    const std::optional<BodyEnd> body = bodyEndingAtReadEnd(m_held);
    if (!body)
        return std::nullopt;
    // The body alone; the part of its closing held goes with what follows.
    m_given = m_held.size();
    return frameOf(m_held.first(body->end), *body);
}

std::optional<ServerFrame> ServerFrameReader::next()
{
    if (!settleGivenBody())
        return std::nullopt;
    const std::optional<Cut> cut = shortestCut(m_held);
    if (!cut)
        return std::nullopt;
    ServerFrame frame = frameOf(m_held.first(cut->length), cut->body);
    m_held.remove(0, cut->length);
    return frame;
}

std::optional<ServerFrame> ServerFrameReader::finish()
{
    if (!settleGivenBody()) {
        // What came after a given body without its closing, neither its
        // closing nor a body ending a read: not a frame, as the same bytes
        // read in one piece would not give one either.
        m_held.clear();
        m_given = 0;
        return std::nullopt;
    }
    const std::optional<BodyEnd> body = firstCompleteBody(m_held);
    std::optional<ServerFrame> frame;
    if (body)
        frame = frameOf(m_held.first(body->end), *body);
    m_held.clear();
    return frame;
}
