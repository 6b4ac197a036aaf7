#pragma once

#include "front/ScriptChannel.h"
#include "session/ClientSession.h"

#include <QSignalSpy>
#include <QString>

#include <memory>

class Clock;
class Messenger;

// A window's session and the script channel built beside it, as the
// program builds them: the channel listens once the session has started.
struct ScriptedSession {
    ScriptedSession(Messenger &messenger, const Clock &clock)
        : session(messenger, clock, ClientSession::Options{.discoveryPort = 0})
        , channel(session)
    {
    }

    ClientSession session;
    ScriptChannel channel;
};

// A window's session in `directory` (registered there), signed on and with
// its lists stored, its script channel listening: what a running window
// holds when a script calls. Nothing when the sign-on did not get that far.
inline std::unique_ptr<ScriptedSession> signedOnSession(Messenger &messenger, const Clock &clock,
                                                        const QString &directory)
{
    auto window = std::make_unique<ScriptedSession>(messenger, clock);
    if (!window->session.start(directory))
        return nullptr;
    QSignalSpy stored(&window->session, &ClientSession::listsStored);
    window->session.signOn();
    return stored.wait() ? std::move(window) : nullptr;
}
