/*
 * Runs one request per TCP connection. sendFrame drops any earlier connection and connects,
 * onConnected writes the request from the shared frame buffer, and reads feed the frame reader,
 * whose complete frames are copied back into that buffer and signalled. m_generation, raised by
 * every drop, lets a read loop or stream end notice that a handler it called dropped the
 * connection and cleared the reader. Reading happens in one batch per event-loop turn. The server
 * closing the connection normally ends an answer, and whatever body is left is delivered before
 * the drop.
 */
#include "link/ServerLink.h"

#include "link/LinkLog.h"
#include "link/ServerEndpoint.h"
#include "wire/FrameFormat.h"

#include <QTcpSocket>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

// With warnings as the default threshold, the qCDebug traces stay silent unless logging rules
// enable this category.
Q_LOGGING_CATEGORY(lcLink, "quorvel.link", QtWarningMsg)

ServerLink::ServerLink(FrameBuffer &buffer, const ServerEndpoint &endpoint, QObject *parent)
    : QObject(parent)
    , m_buffer(buffer)
    , m_endpoint(endpoint)
    , m_socket(new QTcpSocket(this))
{
    m_socket->setObjectName(u"ClientSocket"_s);
    m_socket->setReadBufferSize(ReadBufferBytes);
    connect(m_socket, &QTcpSocket::connected, this, &ServerLink::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerLink::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ServerLink::onSocketError);
}

ServerLink::~ServerLink()
{
    // Nothing may reach the session while it is going away.
    m_socket->disconnect(this);
    m_socket->abort();
}

bool ServerLink::isConnectionOpen() const
{
    return m_socket->state() != QAbstractSocket::UnconnectedState;
}

void ServerLink::sendFrame()
{
    dropConnection();
    // When SendLength does not reach past TypeOffset, the frame has no type byte and 0 is
    // recorded.
    m_requestType = m_buffer.SendLength > FrameFormat::TypeOffset
                        ? m_buffer.SendBuffer[FrameFormat::TypeOffset]
                        : '\0';
    // An empty address or a bad port returns silently after the drop; only an overlong address
    // emits failed.
    if (m_endpoint.CurrentServerIP.isEmpty())
        return;
    if (m_endpoint.CurrentServerIP.size() > MaxAddressLength) {
        qCDebug(lcLink) << "an address of" << m_endpoint.CurrentServerIP.size()
                        << "characters - nothing sent";
        Q_EMIT failed(LinkFailure::Address);
        return;
    }
    const std::optional<quint16> port = m_endpoint.port();
    if (!port) {
        qCDebug(lcLink) << "no valid port" << m_endpoint.CurrentServerPort << "- nothing sent";
        return;
    }
    qCDebug(lcLink) << "connecting to" << m_endpoint.CurrentServerIP << *port << "for"
                    << QLatin1Char(m_requestType);
    m_socket->connectToHost(m_endpoint.CurrentServerIP, *port);
}

void ServerLink::dropConnection()
{
    ++m_generation;
    m_connected = false;
    m_peerClosed = false;
    m_reader.clear();
    // Unconnected but still holding what the server sent before it closed.
    m_socket->abort();
    Q_EMIT connectionDropped();
}

void ServerLink::onConnected()
{
    m_connected = true;
    // The clamp keeps a negative or oversized SendLength within the buffer: a length of -5 writes
    // nothing.
    const int length = std::clamp(m_buffer.SendLength, 0, FrameBuffer::SendBufferSize);
    const QByteArrayView frame(m_buffer.SendBuffer.data(), length);
    qCDebug(lcLink).noquote() << "sent" << QLatin1Char(m_requestType) << length
                              << "bytes:" << frame.toByteArray().toHex(' ');
    m_socket->write(frame.data(), frame.size());
}

void ServerLink::onReadyRead()
{
    // With a bounded socket buffer every read makes room for more, and so
    // another readyRead: a turn already due does the reading, one per turn.
    if (!m_readScheduled)
        readOneTurn();
}

void ServerLink::readOneTurn()
{
    const std::uint64_t generation = m_generation;
    // At most the reader's room is taken, so the reader never holds more than its bound; the rest
    // stays in the socket.
    m_reader.append(m_socket->read(m_reader.room()));
    // A frameReceived handler may drop the connection, which clears the reader; the loop then
    // stops touching it.
    while (generation == m_generation) {
        const std::optional<ServerFrame> frame = m_reader.next();
        if (!frame)
            break;
        handleFrame(*frame);
    }
    if (generation != m_generation)
        return;
    if (m_reader.isStuck()) {
        qCDebug(lcLink) << "dropped: no frame ends within" << ServerFrameReader::MaxHeldBytes
                        << "bytes";
        // The drop comes before frameTooLong, so listeners see connectionDropped first.
        dropConnection();
        Q_EMIT frameTooLong();
    } else if (m_socket->bytesAvailable() > 0) {
        scheduleRead();
    } else {
        // The socket is drained: a pending body counts now, and a closed peer then ends the
        // stream, unless that body's handler dropped the connection.
        takeBodyAtReadEnd();
        if (generation == m_generation && m_peerClosed)
            finishStream();
    }
}

void ServerLink::takeBodyAtReadEnd()
{
    if (const std::optional<ServerFrame> body = m_reader.readEnded()) {
        qCDebug(lcLink) << "a read ended after a body without its closing bytes";
        handleFrame(*body);
    }
}

void ServerLink::scheduleRead()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before reading so that this turn can queue the next one.
            m_readScheduled = false;
            readOneTurn();
        },
        Qt::QueuedConnection);
}

void ServerLink::finishStream()
{
    const std::uint64_t generation = m_generation;
    if (const std::optional<ServerFrame> body = m_reader.finish()) {
        qCDebug(lcLink) << "the server closed after a body without its closing bytes";
        handleFrame(*body);
    }
    // This skips the drop when a handler already dropped, which would otherwise raise the
    // generation again and emit a second connectionDropped.
    if (generation == m_generation)
        dropConnection();
}

void ServerLink::handleFrame(const ServerFrame &frame)
{
    const QByteArray &bytes = frame.bytes;
    qCDebug(lcLink).noquote() << "received" << QLatin1Char(frame.type ? frame.type : '?')
                              << bytes.size() << "bytes:" << bytes.toHex(' ');
    // The shared buffer holds the last answer, as the request was built there.
    std::memcpy(m_buffer.SendBuffer.data(), bytes.constData(),
                static_cast<std::size_t>(bytes.size()));
    m_buffer.ReceivedLength = static_cast<std::int32_t>(bytes.size());
    Q_EMIT frameReceived(frame);
}

void ServerLink::onSocketError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The server's normal way of ending an answer; what it sent before is still read.
        qCDebug(lcLink) << "the server closed the connection";
        m_peerClosed = true;
        // Bytes still unread are handled first, on a queued turn, which finishes the stream once
        // they are drained.
        if (m_socket->bytesAvailable() > 0)
            scheduleRead();
        else
            finishStream();
        return;
    }
    // The first matching case wins: a lookup failure is always Lookup, anything before onConnected
    // is Connect, unsent bytes make Send, and a network error or timeout after the write makes
    // Receive.
    LinkFailure failure = LinkFailure::General;
    if (error == QAbstractSocket::HostNotFoundError)
        failure = LinkFailure::Lookup;
    else if (!m_connected)
        failure = LinkFailure::Connect;
    else if (m_socket->bytesToWrite() > 0)
        failure = LinkFailure::Send;
    else if (error == QAbstractSocket::NetworkError || error == QAbstractSocket::SocketTimeoutError)
        failure = LinkFailure::Receive;
    qCDebug(lcLink) << "socket error" << error << m_socket->errorString();
    // Dropped first: the message box that follows lets other events run.
    dropConnection();
    Q_EMIT failed(failure);
}
