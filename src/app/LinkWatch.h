#pragma once

#include "app/LinkState.h"

#include <QObject>

class ServerLink;

// Follows the server link's connection, one per request, and tells when a
// request goes out and ends and what the link is doing meanwhile.
class LinkWatch final : public QObject {
    Q_OBJECT

public:
    explicit LinkWatch(ServerLink &link, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(LinkWatch)

    LinkState state() const { return m_state; }

Q_SIGNALS:
    void stateChanged(LinkState state);
    void requestStarted(char type);
    void requestEnded(char type);

private:
    void setState(LinkState state);
    void onSocketState();
    void onDropped();

    ServerLink &m_link;
    LinkState m_state = LinkState::Idle;
    // The type of the request whose connection is open; 0 when none is.
    char m_request = 0;
};
