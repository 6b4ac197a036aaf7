/*
 * Watches one ServerLink's socket and signals and turns them into a LinkState plus a
 * requestStarted/requestEnded pair per connection. The socket's lookup or connecting state opens a
 * request, taking its type from the link. A completed connect moves it to Waiting. A dropped
 * connection or unconnected socket closes it. m_request is the shared marker that keeps each pair
 * single.
 */
#include "app/LinkWatch.h"

#include "link/ServerLink.h"

#include <QTcpSocket>

LinkWatch::LinkWatch(ServerLink &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{
    QTcpSocket *socket = link.ClientSocket();
    connect(socket, &QAbstractSocket::stateChanged, this, &LinkWatch::onSocketState);
    // After the link's own handler, which writes the frame.
    connect(socket, &QAbstractSocket::connected, this, [this] {
        // Only a connection that onSocketState recorded as a request becomes Waiting.
        if (m_request)
            setState(LinkState::Waiting);
    });
    connect(&link, &ServerLink::connectionDropped, this, &LinkWatch::onDropped);
    connect(&link, &ServerLink::failed, this, [this](LinkFailure failure) {
        // Other failure kinds leave the state that the drop already set.
        if (failure == LinkFailure::Connect || failure == LinkFailure::Lookup)
            setState(LinkState::Unreachable);
    });
}

void LinkWatch::setState(LinkState state)
{
    // Repeated states emit nothing, so listeners see only real changes.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void LinkWatch::onSocketState()
{
    const QAbstractSocket::SocketState socket = m_link.ClientSocket()->state();
    // A socket passes through lookup and then connecting; the !m_request test starts the request
    // once, on the first of them.
    if ((socket == QAbstractSocket::HostLookupState ||
         socket == QAbstractSocket::ConnectingState) &&
        !m_request) {
        m_request = m_link.requestType();
        Q_EMIT requestStarted(m_request);
        setState(LinkState::Connecting);
    } else if (socket == QAbstractSocket::UnconnectedState) {
        onDropped();
    }
}

void LinkWatch::onDropped()
{
    // Both the unconnected socket state and connectionDropped arrive here; the second call finds
    // m_request 0 and does nothing.
    if (!m_request)
        return;
    const char ended = m_request;
    m_request = 0;
    // A failure that follows makes it Unreachable.
    setState(LinkState::Idle);
    Q_EMIT requestEnded(ended);
}
