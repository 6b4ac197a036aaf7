#include "front/StandaloneRun.h"

#include "base/Clock.h"
#include "base/Messenger.h"
#include "front/ScriptJobFactory.h"
#include "lang/Messages.h"
#include "session/ClientSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

constexpr unsigned long TurnPollMs = 10;

// Keeps what the session would have shown, so that the one line on
// standard error can say it.
class KeptMessage final : public Messenger {
public:
    void showWarning(const QString &, const QString &text) override { last = text; }
    QString last;
};

// A stored list needs no server; a registration is its own sign-on. Every
// other request signs on with the stored registration first.
bool signsOn(const ScriptRequest &request)
{
    return request.kind != ScriptRequest::Kind::List &&
           request.kind != ScriptRequest::Kind::Register;
}

ScriptResult failure(int status, const QString &text)
{
    ScriptResult result;
    result.status = status;
    result.error = text;
    return result;
}

// One run's course: sign-on, lists, the job, the close.
class Course final : public QObject {
public:
    Course(ClientSession &session, const ScriptRequest &request, const SessionOptions &options,
           QIODevice *output)
        : m_session(session)
        , m_request(request)
        , m_output(output)
    {
        m_wait.setSingleShot(true);
        m_wait.setInterval(std::clamp(request.waitSeconds, ScriptRequest::MinWaitSeconds,
                                      ScriptRequest::MaxWaitSeconds) *
                           1000);
        connect(&m_wait, &QTimer::timeout, this, [this] {
            fail(ScriptResult::Unreachable,
                 m_session.langText(Messages::Page06).arg(m_request.waitSeconds));
        });
        m_closeTick.setInterval(options.closeWaitInterval);
        connect(&m_closeTick, &QTimer::timeout, this, [this] {
            if (m_session.closeWaitTick())
                end();
        });
    }

    ScriptResult run()
    {
        if (!signsOn(m_request)) {
            m_touchesReport = m_request.kind != ScriptRequest::Kind::List;
            m_session.resumeWorker();
            runJob();
            if (!m_ended)
                m_loop.exec();
            return m_result;
        }
        connect(&m_session, &ClientSession::registrationAccepted, this, [this] { m_wait.start(); });
        connect(&m_session, &ClientSession::listsStored, this, &Course::runJob);
        connect(&m_session, &ClientSession::registrationRefused, this,
                [this](RegistrationRefusal reason) {
                    fail(ScriptResult::Unusable,
                         m_session.langText(reason == RegistrationRefusal::Full
                                                ? Messages::Page04
                                                : Messages::Page03));
                });
        connect(&m_session, &ClientSession::linkFailed, this, [this] { failUnreachable(); });
        bool signedOn = false;
        const QMetaObject::Connection started = connect(
            &m_session, &ClientSession::requestStarted, this,
            [&signedOn](RequestKind kind) { signedOn |= kind == RequestKind::Registration; });
        m_session.signOn();
        disconnect(started);
        m_session.resumeWorker();
        if (!signedOn)
            failUnreachable();
        else if (!m_closing)
            m_wait.start();
        if (!m_ended)
            m_loop.exec();
        return m_result;
    }

private:
    void runJob()
    {
        if (m_job || m_closing)
            return;
        m_wait.stop();
        disconnect(&m_session, nullptr, this, nullptr);
        m_job = ScriptJobFactory::create(m_session, m_request, ScriptJob::Host::Standalone, this,
                                         {m_output, {}});
        connect(m_job, &ScriptJob::finished, this, [this](const ScriptResult &result) {
            m_result = result;
            // Not inside the answer's handler, which may still close its connection.
            QTimer::singleShot(0, this, &Course::close);
        });
        m_job->start();
    }

    void failUnreachable()
    {
        const ClientIdentity identity = m_session.identity();
        fail(ScriptResult::Unreachable, m_session.langText(Messages::Page05)
                                            .arg(identity.serverIp + u':' + identity.serverPort));
    }

    void fail(int status, const QString &text)
    {
        if (m_closing)
            return;
        m_result.status = status;
        m_result.error = text;
        close();
    }

    // As the window closes: ask the server first, wait a while, then the closing update.
    void close()
    {
        if (m_closing)
            return;
        m_closing = true;
        m_wait.stop();
        disconnect(&m_session, nullptr, this, nullptr);
        if (m_session.mayClose()) {
            end();
            return;
        }
        connect(&m_session, &ClientSession::closeGranted, this, &Course::end);
        m_closeTick.start();
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_closeTick.stop();
        if (m_touchesReport)
            m_session.closeDown();
        m_loop.quit();
    }

    ClientSession &m_session;
    const ScriptRequest m_request;
    QIODevice *m_output;
    ScriptResult m_result;
    QTimer m_wait;
    QTimer m_closeTick;
    QEventLoop m_loop;
    ScriptJob *m_job = nullptr;
    bool m_closing = false;
    bool m_ended = false;
    // Whether the close marks the report's unanswered rows, as the window's does.
    bool m_touchesReport = true;
};

// QLockFile's own wait doubles its pause up to seconds; calls that follow
// each other within a tenth of a second would lose most of that.
bool takeTurn(QLockFile &turn, std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    while (!turn.tryLock(0)) {
        if (turn.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(TurnPollMs);
    }
    return true;
}

// Whether a client other than quorvel-page holds the directory: every call
// of quorvel-page takes its turn before the directory lock, so with the
// turn in hand a held directory lock is a window's.
bool heldByWindow(const QString &directory)
{
    QLockFile lock(QDir(directory).filePath(ClientSession::LockFileName));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return false;
    return lock.error() == QLockFile::LockFailedError;
}

} // namespace

StandaloneRun::StandaloneRun(const QString &directory, const ScriptRequest &request,
                             QIODevice *output)
    : m_directory(directory)
    , m_request(request)
    , m_output(output)
{
}

std::optional<ScriptResult> StandaloneRun::run()
{
    return run(SessionOptions{});
}

std::optional<ScriptResult> StandaloneRun::run(const SessionOptions &given)
{
    QLockFile turn(QDir(m_directory).filePath(TurnLockName));
    // A call that died leaves its turn to the next.
    turn.setStaleLockTime(0);
    const int turnWaitSeconds =
        std::clamp(m_request.turnWaitSeconds, ScriptRequest::MinTurnWaitSeconds,
                   ScriptRequest::MaxTurnWaitSeconds);
    if (!takeTurn(turn, std::chrono::seconds(turnWaitSeconds)))
        return failure(ScriptResult::Unreachable, text(m_directory, Messages::Page23)
                                                      .arg(QDir::toNativeSeparators(m_directory))
                                                      .arg(turnWaitSeconds));
    if (heldByWindow(m_directory))
        return std::nullopt;
    SessionOptions options = given;
    // The window's own: a script answers no discovery (nor, without a channel, scripts).
    options.discoveryPort = 0;
    KeptMessage messenger;
    SystemClock clock;
    ClientSession session(messenger, clock, options);
    if (!session.start(m_directory))
        return failure(
            ScriptResult::Unusable,
            text(m_directory, Messages::Page02).arg(QDir::toNativeSeparators(m_directory)));
    if (signsOn(m_request)) {
        const std::optional<Registration> registration = session.storedRegistration();
        if (!registration)
            return failure(ScriptResult::Unusable, messenger.last.isEmpty()
                                                       ? session.langText(Messages::Page01)
                                                       : messenger.last);
    }
    ScriptResult result = Course(session, m_request, options, m_output).run();
    if (result.status != ScriptResult::Done && result.error.isEmpty())
        result.error = messenger.last;
    return result;
}

QString StandaloneRun::text(const QString &directory, const Message &message)
{
    return ClientSession::directoryText(directory, message);
}
