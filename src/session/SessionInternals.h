#pragma once

#include "session/ClientSession.h"

class ClientStore;
class DiscoveryResponder;
class LangFile;
class RequestQueue;
class ServerLink;
class TQueryThread;

// The session's parts, for tests, tools and benchmarks that set up or
// inspect what no front end may touch. Front ends use ClientSession only.
class SessionInternals final {
public:
    static ClientState &state(ClientSession &session) { return session.m_state; }
    static const ClientState &state(const ClientSession &session) { return session.m_state; }
    static ClientStore &store(ClientSession &session) { return *session.m_store; }
    static ServerLink *link(const ClientSession &session) { return session.m_link.get(); }
    static RequestQueue &queue(ClientSession &session) { return session.m_queue; }
    static TQueryThread *worker(const ClientSession &session) { return session.m_worker.get(); }
    static const LangFile *langFile(const ClientSession &session)
    {
        return session.m_langFile.get();
    }
    static RegistrationFlow &registrationFlow(ClientSession &session)
    {
        return *session.m_registrationFlow;
    }
    static ReportBrowser &reportBrowser(ClientSession &session) { return *session.m_reportBrowser; }
    static DiscoveryResponder &discovery(ClientSession &session) { return *session.m_discovery; }
    // A frame built in the state's SendBuffer, sent as the operator's request.
    static void sendBuiltFrame(ClientSession &session) { session.sendBuiltFrame(); }
};
