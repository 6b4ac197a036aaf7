#pragma once

#include "base/Messenger.h"
#include "front/ScriptRequest.h"
#include "front/ScriptResult.h"
#include "session/SessionTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class ClientSession;

// One request of a script, carried out through the session's intention
// methods and ended by its signals; each verb is a class of its own
// (ScriptJobFactory makes the one a request asks for). Each answer must come
// within the request's wait. A job runs once and then reports finished().
//
// A job waits for the link to be free before it sends, and while its own
// exchange is open the operator's new requests wait for it, so that no
// request cuts the answer another is waiting for.
class ScriptJob : public QObject {
    Q_OBJECT

public:
    // How the job's session runs: in a running window the window shows the
    // outcome; on its own nothing is shown.
    enum class Host { Window, Standalone };

    ScriptJob(ClientSession &session, const ScriptRequest &request, QObject *parent = nullptr);
    ~ScriptJob() override;
    Q_DISABLE_COPY_MOVE(ScriptJob)

    void start();

Q_SIGNALS:
    void finished(const ScriptResult &result);

protected:
    // The verb's own start, once the wait is known to be usable.
    virtual void run() = 0;

    ClientSession &session() const { return m_session; }
    const ScriptRequest &request() const { return m_request; }
    ScriptResult &result() { return m_result; }
    bool isFinished() const { return m_finished; }

    // Runs `send` once no connection is open; the wait bounds how long.
    void whenLinkIdle(std::function<void()> send);
    // Whether a request of `request` went to the link while `send` ran.
    bool handedOver(RequestKind request, const std::function<void()> &send);
    // From the job's request on, the operator's new requests wait for its answer.
    void openExchange();

    int waitMs() const;
    void armWait();

    // Frame P for this job; unreachable when the link could not send it.
    void askForLists();
    // The lists could not be stored: fetched again until they are, within the wait.
    void retryLists(const QString &storeSaid);

    void fail(int status, const QString &text);
    // The request could not be handed to the server (no address): unreachable.
    void failNothingSent();
    void finish();

private:
    void onRequestEnded();
    void onListsAnswered(RequestKind request);
    void refetchLists();

    // Takes the session's messages while the job's request runs: the last
    // one is the reason a failure gives, and none opens a box in the window.
    class Said final : public Messenger {
    public:
        void showWarning(const QString &, const QString &text) override { last = text; }
        QString last;
    };
    void routeMessages(bool toJob);

    ClientSession &m_session;
    const ScriptRequest m_request;
    Said m_said;
    ScriptResult m_result;
    QTimer m_wait;
    std::function<void()> m_whenIdle;
    bool m_exchangeOpen = false;
    bool m_finished = false;
    // Since when the store has refused the lists.
    QElapsedTimer m_storeBusy;
};
