#include "front/ScriptJob.h"

#include "lang/Messages.h"
#include "session/ClientSession.h"

#include <algorithm>
#include <utility>

namespace {

// Between attempts to store lists another program keeps locked.
constexpr int RefetchPauseMs = 1000;

} // namespace

ScriptJob::ScriptJob(ClientSession &session, const ScriptRequest &request, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_request(request)
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        fail(ScriptResult::Unreachable,
             m_session.langText(Messages::Page06).arg(m_request.waitSeconds));
    });
}

ScriptJob::~ScriptJob()
{
    if (m_exchangeOpen)
        m_session.endScriptExchange();
    if (!m_finished)
        routeMessages(false);
}

void ScriptJob::routeMessages(bool toJob)
{
    m_session.routeMessagesTo(toJob ? &m_said : nullptr);
}

void ScriptJob::start()
{
    // A wait out of range would end at once or never, and hold the channel for good.
    if (const QString problem = m_request.waitProblem(); !problem.isEmpty()) {
        QTimer::singleShot(0, this, [this, problem] { fail(ScriptResult::BadInput, problem); });
        return;
    }
    routeMessages(true);
    connect(&m_session, &ClientSession::linkFailed, this, [this] { failNothingSent(); });
    connect(&m_session, &ClientSession::requestEnded, this, &ScriptJob::onRequestEnded);
    connect(&m_session, &ClientSession::requestEnded, this, &ScriptJob::onListsAnswered);
    run();
}

bool ScriptJob::handedOver(RequestKind request, const std::function<void()> &send)
{
    bool started = false;
    const QMetaObject::Connection watch =
        connect(&m_session, &ClientSession::requestStarted, this,
                [&started, request](RequestKind kind) { started |= kind == request; });
    send();
    disconnect(watch);
    return started;
}

void ScriptJob::openExchange()
{
    if (!std::exchange(m_exchangeOpen, true))
        m_session.beginScriptExchange();
}

void ScriptJob::whenLinkIdle(std::function<void()> send)
{
    if (!m_session.isExchangeOpen()) {
        send();
        return;
    }
    // Another request's answer is due: this one goes when that connection ends,
    // and until then what is said belongs to that request.
    routeMessages(false);
    m_whenIdle = std::move(send);
    armWait();
}

void ScriptJob::onRequestEnded()
{
    if (!m_whenIdle)
        return;
    // After the handlers of the ending answer, which may send a request of their own.
    QTimer::singleShot(0, this, [this] {
        if (m_finished || !m_whenIdle || m_session.isExchangeOpen())
            return;
        m_wait.stop();
        routeMessages(true);
        std::exchange(m_whenIdle, nullptr)();
    });
}

void ScriptJob::askForLists()
{
    if (!handedOver(RequestKind::ListRequest, [this] { m_session.fetchLists(); })) {
        failNothingSent();
        return;
    }
    armWait();
}

void ScriptJob::retryLists(const QString &storeSaid)
{
    if (m_finished)
        return;
    if (!m_storeBusy.isValid())
        m_storeBusy.start();
    if (m_storeBusy.elapsed() >= waitMs()) {
        fail(ScriptResult::Unreachable,
             m_session.langText(Messages::Page27).arg(m_request.waitSeconds).arg(storeSaid));
        return;
    }
    // As long as another program holds the database, a pause, then the lists once more.
    m_wait.stop();
    QTimer::singleShot(RefetchPauseMs, this, &ScriptJob::refetchLists);
}

void ScriptJob::refetchLists()
{
    if (m_finished)
        return;
    whenLinkIdle([this] { askForLists(); });
}

void ScriptJob::failNothingSent()
{
    const ClientIdentity identity = m_session.identity();
    fail(ScriptResult::Unreachable,
         m_session.langText(Messages::Page05).arg(identity.serverIp + u':' + identity.serverPort));
}

int ScriptJob::waitMs() const
{
    return std::clamp(m_request.waitSeconds, ScriptRequest::MinWaitSeconds,
                      ScriptRequest::MaxWaitSeconds) *
           1000;
}

void ScriptJob::armWait()
{
    m_wait.start(waitMs());
}

void ScriptJob::onListsAnswered(RequestKind request)
{
    // The lists or the canned texts have come: what is left is storing them,
    // which may wait for another program's lock for as long as the store
    // tries, and ends in listsStored or listsNotStored. The server is not to
    // blame for that time.
    const bool listsAnswered =
        request == RequestKind::ListRequest || request == RequestKind::CannedRequest;
    if (listsAnswered && m_wait.isActive())
        m_wait.start(std::max(waitMs(), ClientSession::listStoreRetryMs() + 1000));
}

void ScriptJob::fail(int status, const QString &text)
{
    if (m_finished)
        return;
    m_result.status = status;
    // Without a text of its own, the failure is what the session said last.
    m_result.error = text.isEmpty() ? m_said.last : text;
    finish();
}

void ScriptJob::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_wait.stop();
    m_whenIdle = nullptr;
    routeMessages(false);
    disconnect(&m_session, nullptr, this, nullptr);
    if (std::exchange(m_exchangeOpen, false))
        m_session.endScriptExchange();
    Q_EMIT finished(m_result);
}
