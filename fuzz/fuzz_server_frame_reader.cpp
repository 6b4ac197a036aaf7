// The reader the client uses on every connection, fed a stream cut into
// reads at points taken from the input: the same frames come out as from the
// stream uncut (a body a read ends with comes without the closing bytes that
// follow it), a frame found complete has the same length however much of
// what follows it has come, and frames without closing bytes, each ending a
// read, come out as they are.
#include "FrameStream.h"
#include "FuzzInput.h"
#include "link/FrameFormat.h"
#include "link/ServerFrameReader.h"

#include <QByteArray>
#include <QList>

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
    const QByteArrayView stream = input.rest();

    const QList<QByteArray> whole = readFrames({stream});
    QList<QByteArrayView> pieces;
    QByteArrayView rest = stream;
    for (qsizetype i = 0; !rest.isEmpty(); ++i) {
        const qsizetype pieceSize = cuts.isEmpty() ? 64 : cuts[i % cuts.size()];
        pieces.append(rest.first(std::min(pieceSize, rest.size())));
        rest = rest.sliced(pieces.last().size());
    }
    const ReadFrames cut = readMarkedFrames(pieces);
    bool known = true;
    for (qsizetype i = 0; known && i < std::min(cut.frames.size(), whole.size()); ++i) {
        if (cut.frames[i] == whole[i])
            continue;
        FUZZ_CHECK(cut.atReadEnd[i] && whole[i].startsWith(cut.frames[i]));
        // Extra bytes before the closing of a body a read ended with, split
        // over later reads: the client cannot know what they are.
        known = whole[i].size() == cut.frames[i].size() + FrameFormat::TrailerSize;
    }
    if (known)
        FUZZ_CHECK(cut.frames.size() == whole.size());

    // The bodies of those frames sent without closing bytes, each in a read
    // of its own: each comes as it is, unless two together read as one frame.
    QList<QByteArray> bodies;
    for (const QByteArray &frame : whole) {
        const std::optional<int> end = ServerFrameReader::completeBodyEnd(frame);
        if (!end || !ServerFrameReader::bodyEndsAt(QByteArrayView(frame).first(*end)))
            break;
        bodies.append(frame.first(*end));
    }
    bool separable = true;
    for (qsizetype i = 0; i + 1 < bodies.size(); ++i)
        separable = separable && !ServerFrameReader::frameLength(bodies[i] + bodies[i + 1]);
    if (separable && !bodies.isEmpty())
        FUZZ_CHECK(readFrames(QList<QByteArrayView>(bodies.cbegin(), bodies.cend())) == bodies);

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
    return 0;
}
