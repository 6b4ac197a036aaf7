/*
 * Runs one script request without a window, in a session of its own. The run opens the data
 * directory and requires a stored registration. Course then signs on, waits for the lists, and
 * runs a ScriptJob in Standalone mode. It then closes as the window would, waiting for the
 * server's leave or close ticks. Course's wait timer and nested event loop hold the run until
 * end() quits the loop. Warnings the session would show are kept and used as the error text when a
 * failure gives none.
 */
#include "app/StandaloneRun.h"

#include "app/ClientSession.h"
#include "app/Clock.h"
#include "app/Messenger.h"
#include "app/ScriptJob.h"
#include "lang/LangFile.h"
#include "lang/Messages.h"
#include "wire/FrameType.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Keeps what the session would have shown, so that the one line on
// standard error can say it.
class KeptMessage final : public Messenger {
public:
    // Each warning replaces the one before; only the last is reported.
    void showWarning(const QString &, const QString &text) override { last = text; }
    QString last;
};

// One run's course: sign-on, lists, the job, the close.
class Course final : public QObject {
public:
    Course(ClientSession &session, const ScriptRequest &request, const SessionOptions &options)
        : m_session(session)
        , m_request(request)
    {
        m_wait.setSingleShot(true);
        // Same rule as ScriptJob: at least 1 s, waitSeconds times 1000 ms otherwise.
        m_wait.setInterval(std::max(1, request.waitSeconds) * 1000);
        connect(&m_wait, &QTimer::timeout, this, [this] {
            fail(ScriptResult::Unreachable,
                 m_session.langText(Messages::Page06).arg(m_request.waitSeconds));
        });
        m_closeTick.setInterval(options.closeWaitInterval);
        connect(&m_closeTick, &QTimer::timeout, this, [this] {
            // The session says on each tick whether waiting to close is over.
            if (m_session.closeWaitTick())
                end();
        });
    }

    ScriptResult run()
    {
        // Once accepted, the wait runs until the lists are stored, which starts the job.
        connect(&m_session, &ClientSession::registrationAccepted, this, [this] { m_wait.start(); });
        connect(&m_session, &ClientSession::listsStored, this, &Course::runJob);
        connect(&m_session, &ClientSession::registrationRefused, this, [this](char result) {
            fail(ScriptResult::Unusable,
                 m_session.langText(result == FrameType::RegistrationFull ? Messages::Page04
                                                                          : Messages::Page03));
        });
        connect(&m_session, &ClientSession::linkFailed, this, [this] { failUnreachable(); });
        bool signedOn = false;
        // Notes whether signOn handed a Registration frame over; the lambda refers to a local, so
        // it is disconnected right after.
        const QMetaObject::Connection started =
            connect(&m_session, &ClientSession::requestStarted, this,
                    [&signedOn](char type) { signedOn |= type == FrameType::Registration; });
        m_session.signOn();
        disconnect(started);
        m_session.resumeWorker();
        if (!signedOn)
            failUnreachable();
        else if (!m_closing)
            m_wait.start();
        // end() may have run before the loop starts, and quit() before exec() would not stop it,
        // so exec() is skipped then.
        if (!m_ended)
            m_loop.exec();
        return m_result;
    }

private:
    void runJob()
    {
        // listsStored may come more than once; only the first starts a job, and never once
        // closing.
        if (m_job || m_closing)
            return;
        m_wait.stop();
        // From here the job watches the session; Course's own sign-on handlers must not also
        // react.
        disconnect(&m_session, nullptr, this, nullptr);
        m_job = new ScriptJob(m_session, m_request, ScriptJob::Host::Standalone, this);
        connect(m_job, &ScriptJob::finished, this, [this](const ScriptResult &result) {
            m_result = result;
            close();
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
        // A failure after closing began keeps the first result.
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
        // When the session may close at once, the run ends now; otherwise it waits for
        // closeGranted or a tick that allows it.
        if (m_session.mayClose()) {
            end();
            return;
        }
        connect(&m_session, &ClientSession::closeGranted, this, &Course::end);
        m_closeTick.start();
    }

    void end()
    {
        // end can be reached by both closeGranted and the tick; it runs once.
        if (m_ended)
            return;
        m_ended = true;
        m_closeTick.stop();
        m_session.closeDown();
        m_loop.quit();
    }

    ClientSession &m_session;
    const ScriptRequest m_request;
    ScriptResult m_result;
    QTimer m_wait;
    QTimer m_closeTick;
    QEventLoop m_loop;
    ScriptJob *m_job = nullptr;
    bool m_closing = false;
    bool m_ended = false;
};

} // namespace

StandaloneRun::StandaloneRun(const QString &directory, const ScriptRequest &request)
    : m_directory(directory)
    , m_request(request)
{
}

ScriptResult StandaloneRun::run()
{
    return run(SessionOptions{});
}

ScriptResult StandaloneRun::run(const SessionOptions &given)
{
    SessionOptions options = given;
    // The window's own: a script neither listens for scripts nor answers discovery.
    options.scriptChannel = false;
    options.discoveryPort = 0;
    KeptMessage messenger;
    SystemClock clock;
    ClientSession session(messenger, clock, options);
    ScriptResult result;
    // A session that did not start cannot supply its texts, so the message is read straight from
    // the directory's language file.
    if (!session.start(m_directory)) {
        result.status = ScriptResult::Unusable;
        result.error =
            text(m_directory, Messages::Page02).arg(QDir::toNativeSeparators(m_directory));
        return result;
    }
    const std::optional<Registration> registration = session.storedRegistration();
    if (!registration) {
        result.status = ScriptResult::Unusable;
        // The session's own warning is preferred; Page01 is used only when it gave none.
        result.error =
            messenger.last.isEmpty() ? session.langText(Messages::Page01) : messenger.last;
        return result;
    }
    // A sign-on the server accepts stores the same registration again.
    session.setRegistrationSource([stored = *registration] { return stored; });
    Course course(session, m_request, options);
    result = course.run();
    // Failures raised with empty text, such as the job's own "the session has said why" ones, take
    // the last kept warning.
    if (result.status != ScriptResult::Done && result.error.isEmpty())
        result.error = messenger.last;
    return result;
}

QString StandaloneRun::text(const QString &directory, const Message &message)
{
    const LangFile file(QDir(directory).filePath(LangFile::FileName));
    // The language is chosen from the Setting section's Language key, English when unset; the
    // message is then looked up under that language with its built-in default.
    const QString language = file.ReadLangValue(u"Setting"_s, u"Language"_s, u"English"_s);
    return file.ReadLangText(language, message.keyString(), message.defaultString());
}
