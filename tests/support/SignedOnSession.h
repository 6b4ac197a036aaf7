#pragma once

#include "session/ClientSession.h"

#include <QSignalSpy>
#include <QString>

#include <memory>

class Clock;
class Messenger;

// A window's session in `directory` (registered there), signed on and with
// its lists stored, its script channel listening: what a running window
// holds when a script calls. Nothing when the sign-on did not get that far.
inline std::unique_ptr<ClientSession> signedOnSession(Messenger &messenger, const Clock &clock,
                                                      const QString &directory)
{
    auto session = std::make_unique<ClientSession>(messenger, clock,
                                                   ClientSession::Options{.discoveryPort = 0});
    if (!session->start(directory))
        return nullptr;
    QSignalSpy stored(session.get(), &ClientSession::listsStored);
    session->signOn();
    return stored.wait() ? std::move(session) : nullptr;
}
