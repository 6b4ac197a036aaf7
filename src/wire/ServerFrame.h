#pragma once

#include <QByteArray>

// A frame from the server as the frame reader cut it, with what the reader
// learnt while cutting it, so that nobody has to measure it again.
struct ServerFrame {
    // How a report part's records are laid out: 40 with a skipped byte after
    // each (a full part, more follow), or up to an end marker (the last).
    enum class Part { NotAPart, Full, Last };

    QByteArray bytes;   // closing bytes included, when they came
    char type = '\0';   // the type byte; '\0' when the frame is too short to have one
    int bodyLength = 0; // where the body ends: the checksum (or extra bytes) follows
    Part part = Part::NotAPart;

    bool isLastPart() const { return part == Part::Last; }
};
