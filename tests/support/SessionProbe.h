#pragma once

#include "discovery/DiscoveryResponder.h"
#include "lang/LangFile.h"
#include "link/ServerLink.h"
#include "link/TQueryThread.h"
#include "registration/RegistrationFlow.h"
#include "report/ReportBrowser.h"
#include "session/ClientSession.h"
#include "session/SessionParts.h"
#include "store/ClientStore.h"
#include "wire/FrameType.h"

// The session's parts, for tests, tools and benchmarks that set up or
// inspect what no front end may touch. It finds them as the session's child
// object; nothing of it is built into the programs.
class SessionProbe final {
public:
    static SessionParts &parts(const ClientSession &session)
    {
        auto *parts = session.findChild<SessionParts *>(QString(), Qt::FindDirectChildrenOnly);
        Q_ASSERT(parts);
        return *parts;
    }

    static ClientState &state(const ClientSession &session) { return parts(session).state; }
    static ClientStore &store(const ClientSession &session) { return *parts(session).store; }
    static ServerLink *link(const ClientSession &session) { return parts(session).link.get(); }
    static RequestQueue &queue(const ClientSession &session) { return parts(session).queue; }
    static TQueryThread *worker(const ClientSession &session)
    {
        return parts(session).worker.get();
    }
    static const LangFile *langFile(const ClientSession &session)
    {
        return parts(session).langFile.get();
    }
    static RegistrationFlow &registrationFlow(const ClientSession &session)
    {
        return *parts(session).registrationFlow;
    }
    static ReportBrowser &reportBrowser(const ClientSession &session)
    {
        return *parts(session).reportBrowser;
    }
    static DiscoveryResponder &discovery(const ClientSession &session)
    {
        return *parts(session).discovery;
    }
    // A frame built in the state's SendBuffer, sent as the operator's request.
    static void sendBuiltFrame(const ClientSession &session) { parts(session).sendBuiltFrame(); }
    // A standard request built from the client's state, and frame R with its flag.
    static void sendRequest(const ClientSession &session, char type)
    {
        parts(session).sendRequest(type);
    }
    static void sendRegistration(const ClientSession &session, char flag)
    {
        parts(session).sendRegistrationFrame(flag);
    }
    // The queue's follow-up, as the worker hands it over.
    static void sendFollowUpFrame(const ClientSession &session) { parts(session).sendFollowUp(); }
};
