#pragma once

#include "wire/FrameBuffer.h"
#include "wire/ServerFrame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Finds the server's frames in the bytes of one connection, however the
// reads cut or merge them. The format has no length field: a frame's body
// ends where its type's layout says, and the frame ends at its closing bytes
// (checksum, high byte first, and 0x02). Bytes between a body and its
// closing are taken as part of that frame, found by the checksum, so they
// never become the head of the next frame. A server may also leave the
// closing, or its end byte, off and wait: a read that ends where a body is
// complete, or inside its closing, gives the body then (readEnded), and
// closing bytes that follow it later are dropped.
// Each frame comes with its type, where its body ends and, for a report
// part, which of its two layouts the cut took. Pure: no socket, no clock.
class ServerFrameReader final {
public:
    // The most that may be held while no frame is complete: the frame buffer.
    static constexpr int MaxHeldBytes = FrameBuffer::SendBufferSize;

    // Takes at most room() bytes of `bytes`; returns how many it took.
    qsizetype append(QByteArrayView bytes);
    qsizetype room() const { return MaxHeldBytes - m_held.size(); }
    qsizetype heldBytes() const { return m_held.size(); }

    // The next complete frame, closing bytes included, or nothing while more
    // bytes are needed.
    std::optional<ServerFrame> next();
    // No more bytes wait for now: held bytes that are a complete body, alone
    // or with the start of its closing (its checksum, without the end byte),
    // make a frame of that body; the rest of its closing may still come.
    std::optional<ServerFrame> readEnded();
    // The stream has ended: a body that is complete but whose closing bytes
    // never came, or nothing. Whatever else was held is dropped.
    std::optional<ServerFrame> finish();
    // Held bytes fill the buffer and still hold no frame: they cannot be read.
    bool isStuck() const { return m_held.size() >= MaxHeldBytes && !frameLength(m_held); }
    void clear()
    {
        m_held.clear();
        m_given = 0;
    }

    // Length of the complete frame at the start of `bytes`, closing bytes included.
    static std::optional<int> frameLength(QByteArrayView bytes);
    // Where the body of the frame at the start of `bytes` ends, once it has all come.
    static std::optional<int> completeBodyEnd(QByteArrayView bytes);
    // Whether the layout of the frame at the start of `bytes` may end exactly where they do.
    static bool bodyEndsAt(QByteArrayView bytes);

private:
    // Settles the bytes after a body given without its closing: its closing
    // (and extra bytes before it) are dropped; a frame of their own starts the next.
    bool settleGivenBody();

    QByteArray m_held;
    // The first m_given held bytes are a body already given out whose
    // closing has not come (yet).
    qsizetype m_given = 0;
};
