#pragma once

#include "wire/ServerFrameReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// What the client's frame reader makes of a stream that arrives in these
// reads, as the server link drives it: frames as they complete, a body that
// a read ends with, the reading given up when the held bytes can hold no
// frame, and at the end a body whose closing never came. Each frame is
// marked when it came without its closing bytes because a read ended there,
// and kept whole with what the reader learnt of it.
struct ReadFrames {
    QList<QByteArray> frames;
    QList<bool> atReadEnd;
    QList<ServerFrame> read;
};

// A frame's bytes, or none.
inline QByteArray bytesOf(const std::optional<ServerFrame> &frame)
{
    return frame ? frame->bytes : QByteArray();
}

inline ReadFrames readMarkedFrames(const QList<QByteArrayView> &reads)
{
    ServerFrameReader reader;
    ReadFrames result;
    const auto add = [&result](const ServerFrame &frame, bool atReadEnd) {
        result.frames.append(frame.bytes);
        result.atReadEnd.append(atReadEnd);
        result.read.append(frame);
    };
    for (QByteArrayView read : reads) {
        while (!read.isEmpty()) {
            read = read.sliced(reader.append(read));
            while (const std::optional<ServerFrame> frame = reader.next())
                add(*frame, false);
            if (reader.isStuck())
                return result;
        }
        if (const std::optional<ServerFrame> body = reader.readEnded())
            add(*body, true);
    }
    if (const std::optional<ServerFrame> body = reader.finish())
        add(*body, false);
    return result;
}

inline QList<QByteArray> readFrames(const QList<QByteArrayView> &reads)
{
    return readMarkedFrames(reads).frames;
}

// Whether `got` are the frames `expected`, each whole or, where a read ended
// after its body, without the closing (and extra bytes) that came later.
inline bool sameUpToLateClosings(const ReadFrames &got, const QList<QByteArray> &expected)
{
    if (got.frames.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QByteArray &frame = got.frames.at(i);
        if (frame != expected.at(i) && !(got.atReadEnd.at(i) && expected.at(i).startsWith(frame)))
            return false;
    }
    return true;
}
