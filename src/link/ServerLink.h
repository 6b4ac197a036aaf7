#pragma once

#include "link/LinkFailure.h"
#include "wire/FrameBuffer.h"
#include "wire/ServerFrameReader.h"

#include <QAbstractSocket>
#include <QByteArrayView>
#include <QObject>

#include <cstdint>

class QTcpSocket;
struct FrameBuffer;
struct ServerEndpoint;

// The connection to the paging server: one TCP connection per request, the
// answer's frames reassembled from whatever the reads deliver. Each complete
// frame is copied into the frame buffer and announced; what it means is the
// session's business.
class ServerLink final : public QObject {
    Q_OBJECT

public:
    // The most a connection may hold before a frame is complete: the frame buffer.
    static constexpr int MaxHeldBytes = sizeof(FrameBuffer::SendBuffer);
    // What the socket itself may hold unread: a few frames' worth. Once it
    // is full the kernel's flow control slows the server down, so a server
    // that never stops sending cannot make the client grow.
    static constexpr qint64 ReadBufferBytes = 4 * FrameBuffer::SendBufferSize;
    // The longest host name there can be.
    static constexpr qsizetype MaxAddressLength = 255;

    ServerLink(FrameBuffer &buffer, const ServerEndpoint &endpoint, QObject *parent = nullptr);
    ~ServerLink() override;
    Q_DISABLE_COPY_MOVE(ServerLink)

    // Drops any open connection and sends SendBuffer's first SendLength bytes
    // on a new one. Without an address or a valid port nothing is sent; an
    // address too long to be one fails at once.
    void sendFrame();
    // Drops the current connection, and with it any answer still due on it.
    void dropConnection();

    QTcpSocket *socket() const { return m_socket; }
    bool isConnectionOpen() const;
    // The type byte of the request the current connection was opened for; 0 when none.
    char requestType() const { return m_requestType; }

Q_SIGNALS:
    // A frame as the reader cut it; its bytes stand in the frame buffer too.
    void frameReceived(const ServerFrame &frame);
    // The connection was dropped (by the client, the server or an error).
    void connectionDropped();
    // A socket error, after the connection was dropped.
    void failed(LinkFailure failure);
    // The server sent more than a frame may hold without ending one; the
    // connection was dropped, and the answer with it.
    void frameTooLong();

private:
    void onConnected();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);

    // Reads one read's worth and handles the frames complete in it; more
    // waits for the next turn of the event loop, so that the clock and
    // discovery are served while a long answer streams in.
    void readOneTurn();
    void scheduleRead();
    // Nothing more waits: a body whose closing bytes have not come counts now.
    void takeBodyAtReadEnd();
    // The server has closed: a body whose closing bytes never came still counts.
    void finishStream();
    void handleFrame(const ServerFrame &frame);

    FrameBuffer &m_buffer;
    const ServerEndpoint &m_endpoint;
    QTcpSocket *m_socket;
    ServerFrameReader m_reader;
    // Changes whenever a connection is dropped, so a read loop notices that
    // the connection it was reading has gone.
    std::uint64_t m_generation = 0;
    char m_requestType = 0;
    bool m_connected = false;
    bool m_peerClosed = false;
    bool m_readScheduled = false;
};
