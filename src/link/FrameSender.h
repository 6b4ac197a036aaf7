#pragma once

struct FrameBuffer;

// Where a flow builds a client frame and hands it to the server link as the
// operator's request.
class FrameSender {
public:
    virtual FrameBuffer &sendBuffer() = 0;
    virtual void sendBuiltFrame() = 0;

protected:
    ~FrameSender() = default;
};
