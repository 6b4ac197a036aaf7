// The reader the client uses on every connection, two ways.
//
// On the input as a stream, cut into reads at points taken from the input:
// the same frames come out as from the stream uncut (a body a read ends with
// comes without the closing bytes that follow it), a frame found complete
// has the same length however much of what follows it has come, and frames
// without closing bytes, each ending a read, come out as they are.
//
// With an oracle: the input read as a script of server frames, each built
// here from the frame layouts alone (no code shared with the reader), some
// with extra bytes before their closing and with unknown frames between
// them. The frames the script built are known, so the reader must give
// exactly those, in order, however the stream is cut: a reader that loses or
// merges a good frame after an odd one fails here even when it does so the
// same way for every cut.
#include "FrameStream.h"
#include "FuzzInput.h"
#include "wire/FrameFormat.h"
#include "wire/ServerFrameReader.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

QList<QByteArrayView> cutInto(QByteArrayView stream, const QList<int> &cuts)
{
    QList<QByteArrayView> pieces;
    QByteArrayView rest = stream;
    for (qsizetype i = 0; !rest.isEmpty(); ++i) {
        const qsizetype pieceSize = cuts.isEmpty() ? 64 : cuts[i % cuts.size()];
        pieces.append(rest.first(std::min(pieceSize, rest.size())));
        rest = rest.sliced(pieces.last().size());
    }
    return pieces;
}

// The frames of a cut stream against those expected: the same, except that
// a body a read ended with may come without its closing. Past extra bytes
// before such a closing, split over later reads, the client cannot know
// what they are, and the comparison stops there; so it does past a body
// that came without any closing in both readings, since what follows it in
// one piece (garbage, or more bodies without closings) is read as a whole
// there and a read at a time here.
void checkCut(const ReadFrames &cut, const QList<QByteArray> &expected)
{
    bool known = true;
    for (qsizetype i = 0; known && i < std::min(cut.frames.size(), expected.size()); ++i) {
        if (cut.frames[i] == expected[i]) {
            known = !cut.atReadEnd[i] || ServerFrameReader::frameLength(cut.frames[i]).has_value();
            continue;
        }
        FUZZ_CHECK(cut.atReadEnd[i] && expected[i].startsWith(cut.frames[i]));
        known = expected[i].size() == cut.frames[i].size() + FrameFormat::TrailerSize;
    }
    if (known)
        FUZZ_CHECK(cut.frames.size() == expected.size());
}

// The bodies of the frames sent without closing bytes, each in a read of its
// own: each comes as it is, unless two together read as one frame.
void checkBodiesWithoutClosing(const QList<QByteArray> &whole)
{
    QList<QByteArray> bodies;
    for (const QByteArray &frame : whole) {
        const std::optional<int> end = ServerFrameReader::completeBodyEnd(frame);
        if (!end || !ServerFrameReader::bodyEndsAt(QByteArrayView(frame).first(*end)))
            break;
        bodies.append(frame.first(*end));
    }
    bool separable = true;
    for (qsizetype i = 0; i + 1 < bodies.size(); ++i)
        separable =
            separable && !ServerFrameReader::frameLength(QByteArray(bodies[i] + bodies[i + 1]));
    if (separable && !bodies.isEmpty())
        FUZZ_CHECK(readFrames(QList<QByteArrayView>(bodies.cbegin(), bodies.cend())) == bodies);
}

void checkStream(QByteArrayView stream, const QList<int> &cuts)
{
    const QList<QByteArray> whole = readFrames({stream});
    checkCut(readMarkedFrames(cutInto(stream, cuts)), whole);
    checkBodiesWithoutClosing(whole);

    qsizetype offset = 0;
    for (const QByteArray &frame : whole) {
        FUZZ_CHECK(stream.sliced(offset).startsWith(frame));
        const QByteArrayView following = stream.sliced(offset);
        const std::optional<int> length = ServerFrameReader::frameLength(following);
        if (length) {
            // Found in the whole stream: the same once only its own bytes have come.
            FUZZ_CHECK(*length == frame.size());
            FUZZ_CHECK(ServerFrameReader::frameLength(following.first(*length)) == length);
            FUZZ_CHECK(!ServerFrameReader::frameLength(following.first(*length - 1)));
        }
        offset += frame.size();
    }
    FUZZ_CHECK(offset <= stream.size());
}

// The layouts, as the server writes them. Every frame: 0x03, a five-byte
// header, a twelve-byte client ID, the type byte (offset 18), the body, a
// 16-bit sum of every byte before it (high byte first), 0x02.
constexpr int TypeAt = 18;
constexpr char Closing = 0x02;

// Bytes that structure list and report bodies, kept out of their texts.
char textByte(std::uint8_t b)
{
    return char(b >= 0xFD ? b - 0x80 : b);
}

std::uint16_t sum(QByteArrayView bytes)
{
    std::uint16_t total = 0;
    for (const char b : bytes)
        total = std::uint16_t(total + std::uint8_t(b));
    return total;
}

// Whether a closing (sum, 0x02) could be read at `at`: the sum of what
// precedes it, then the end byte.
bool closesAt(QByteArrayView bytes, qsizetype at)
{
    if (at + 3 > bytes.size())
        return false;
    const std::uint16_t stated =
        std::uint16_t(std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]));
    return bytes[at + 2] == Closing && stated == sum(bytes.first(at));
}

class Script {
public:
    explicit Script(FuzzInput &input)
        : m_input(input)
    {
    }

    // Builds frames until the input runs out; returns the stream.
    QByteArray build()
    {
        while (!m_input.atEnd() && m_frames.size() < 16)
            addFrame();
        QByteArray stream;
        for (const QByteArray &frame : std::as_const(m_frames))
            stream += frame;
        return stream;
    }
    const QList<QByteArray> &frames() const { return m_frames; }

private:
    std::uint8_t byte() { return m_input.byte(); }

    QByteArray text(int size)
    {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes.append(textByte(byte()));
        return bytes;
    }

    QByteArray listRecords(int count, int size)
    {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += text(size);
        return bytes;
    }

    QByteArray reportRecord()
    {
        QByteArray record;
        for (int field = 0; field < 5; ++field) {
            if (field > 0)
                record.append(char(0xFD));
            record += text(byte() % 12);
        }
        record.append(char(0xFE));
        return record;
    }

    // A body after the type byte for one of the client's frame types, or
    // any bytes for a type it does not know; `known` says which.
    QByteArray body(char &type, bool &known)
    {
        known = true;
        switch (byte() % 10) {
        case 0:
            type = 'a';
            return text(5);
        case 1:
            type = 'r';
            return text(4);
        case 2:
            type = 'o';
            return text(4);
        case 3:
            type = 's';
            return text(1);
        case 4: {
            type = 'p';
            QByteArray bytes = text(3) + listRecords(byte() % 4, 24);
            if (byte() % 2)
                bytes += char(0xFE) + listRecords(byte() % 4, 24);
            return bytes + char(0xFF);
        }
        case 5:
            type = 'c';
            return text(3) + listRecords(byte() % 4, 50) + char(0xFF);
        case 6: {
            // A full part: 40 records, one byte after each, no 0xFF anywhere.
            type = 'h';
            QByteArray bytes = text(3) + char(1 + byte() % 2);
            for (int i = 0; i < 40; ++i)
                bytes += reportRecord() + textByte(byte() % 0xFF);
            return bytes;
        }
        case 7: {
            // A last part: fewer records, back to back, then 0xFF.
            type = 'h';
            QByteArray bytes = text(3) + char(1 + byte() % 2);
            const int count = byte() % 8;
            for (int i = 0; i < count; ++i)
                bytes += reportRecord();
            return bytes + char(0xFF);
        }
        case 8:
            type = 'h';
            return text(3) + char(0);
        default: {
            known = false;
            static constexpr char Known[] = "aroscph";
            type = char(byte());
            while (std::find(std::begin(Known), std::end(Known) - 1, type) != std::end(Known) - 1)
                type = char(type + 1);
            return text(byte() % 40);
        }
        }
    }

    void addFrame()
    {
        char type = 0;
        bool known = false;
        QByteArray frame = QByteArray("\x03TZQVS", 6) + QByteArray("DESK01\0\0\0\0\0\0", 12);
        frame.append('?');
        const QByteArray content = body(type, known);
        frame[TypeAt] = type;
        frame += content;
        const qsizetype bodyEnd = frame.size();
        // Extra bytes before the closing: summed in like the body.
        const int extra = byte() % 4 == 0 ? byte() % 6 : 0;
        frame += text(extra);
        const std::uint16_t total = sum(frame);
        frame.append(char(total >> 8));
        frame.append(char(total & 0xFF));
        frame.append(Closing);
        if (isAmbiguous(frame, known ? bodyEnd : TypeAt + 1, known))
            return; // the format itself cannot say where it ends
        m_frames.append(frame);
    }

    // A frame that could also end before its own closing: an end byte where
    // a known layout puts the closing, whatever the sum, or a true closing
    // earlier inside the extra bytes (or an unknown frame's body).
    static bool isAmbiguous(QByteArrayView frame, qsizetype bodyEnd, bool known)
    {
        const qsizetype closing = frame.size() - 3;
        if (known && closing > bodyEnd && frame[bodyEnd + 2] == Closing)
            return true;
        for (qsizetype at = bodyEnd; at < closing; ++at) {
            if (closesAt(frame, at))
                return true;
        }
        return false;
    }

    FuzzInput &m_input;
    QList<QByteArray> m_frames;
};

void checkAgainstScript(FuzzInput input, const QList<int> &cuts)
{
    Script script(input);
    const QByteArray stream = script.build();
    FUZZ_CHECK(readFrames({stream}) == script.frames());
    checkCut(readMarkedFrames(cutInto(stream, cuts)), script.frames());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    // The first bytes choose the cuts: each one is the length of a read.
    const int cutCount = input.byte() % 16;
    QList<int> cuts;
    for (int i = 0; i < cutCount; ++i) {
        const int high = input.byte();
        cuts.append(1 + (high << 4 | input.byte() >> 4));
    }
    checkStream(input.rest(), cuts);
    checkAgainstScript(input, cuts);
    return 0;
}
