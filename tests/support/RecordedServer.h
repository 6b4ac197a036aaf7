#pragma once

#include "SimulatedServer.h"

#include <QHostAddress>
#include <QList>
#include <QSignalSpy>
#include <QVariant>

#include <memory>

// A simulated server on 127.0.0.1 at a free port, with a spy on every client
// frame it receives: the window tests' peer.
namespace RecordedServer {

inline bool start(std::unique_ptr<SimulatedServer> &server, std::unique_ptr<QSignalSpy> &frames)
{
    server = std::make_unique<SimulatedServer>();
    frames = std::make_unique<QSignalSpy>(server.get(), &SimulatedServer::frameReceived);
    return server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

inline void stop(std::unique_ptr<SimulatedServer> &server, std::unique_ptr<QSignalSpy> &frames)
{
    frames.reset();
    server.reset();
}

inline QList<ClientFrame> received(const QSignalSpy &frames)
{
    QList<ClientFrame> found;
    for (const QList<QVariant> &arguments : frames)
        found.append(arguments.at(0).value<ClientFrame>());
    return found;
}

} // namespace RecordedServer
