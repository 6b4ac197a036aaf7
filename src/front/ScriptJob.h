#pragma once

#include "base/Messenger.h"
#include "front/ScriptRequest.h"
#include "front/ScriptResult.h"
#include "paging/PageSender.h"
#include "session/SessionTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class ClientSession;
class QIODevice;

// One request of a script, carried out through the session's intention
// methods and ended by its signals: a page up to the server's s, a list
// fetch up to the stored lists, a report up to its last part, a
// registration up to its stored lists. Each answer must come within the
// request's wait. A job runs once and then reports finished().
//
// A job waits for the link to be free before it sends, and while its own
// exchange is open the operator's new requests wait for it, so that no
// request cuts the answer another is waiting for. Lists out of date are
// fetched and the page is sent once more.
class ScriptJob final : public QObject {
    Q_OBJECT

public:
    // How the job's session runs: in a running window the window shows the
    // outcome; on its own nothing is shown.
    enum class Host { Window, Standalone };

    ScriptJob(ClientSession &session, const ScriptRequest &request, Host host,
              QObject *parent = nullptr);
    ~ScriptJob() override;
    Q_DISABLE_COPY_MOVE(ScriptJob)

    void start();

    // Where a report's CSV goes as it is read from the store, instead of
    // into the result: a slice of rows at a time, handed to `write` (by
    // default written to `device` as it is). The next slice is read only
    // once `device` has little left to write, so a slow reader holds up the
    // report rather than filling memory, and the window answers between
    // slices. A device that closes or goes away ends the job.
    using WriteSlice = std::function<bool(const QByteArray &slice)>;
    void streamReportTo(QIODevice *device, WriteSlice write = {});

    // The most report output any job of this process has held at once (a
    // slice and what its device had yet to write), so that the bound can be
    // checked; reset with resetLargestHeldOutput().
    static qint64 largestHeldOutput();
    static void resetLargestHeldOutput();

Q_SIGNALS:
    void finished(const ScriptResult &result);

private:
    void startPage();
    void startList();
    void startListUpdate();
    void startReport();
    void startRegister();

    // The message and the sender as a page carries them; false when the result says why not.
    bool prepareTexts();
    // The page as the send panel would hold it, its names resolved in the
    // stored lists; nothing when one does not resolve (failing with `status`).
    std::optional<PageDraft> draft(int status);
    std::optional<QString> resolve(const ScriptRequest::Recipient &recipient, int status);
    void sendDraft();
    void onPageAnswered(bool outOfDate);
    void fetchOutOfDateLists();
    // Frame P for this job; unreachable when the link could not send it.
    void askForLists();
    void onTransmission(int failed);
    void onListsStored();
    void resend();
    void onReportFinished(int end);
    void writeReportSlice();
    // The lists could not be stored: fetched again until they are, within the wait.
    void onListsNotStored(const QString &text);
    void refetchLists();
    void watchRegistration();

    // Runs `send` once no connection is open; the wait bounds how long.
    void whenLinkIdle(std::function<void()> send);
    void onRequestEnded();
    // Whether the request of `type` went to the link after `send` ran.
    bool handedOver(RequestKind type, const std::function<void()> &send);

    int waitMs() const;
    void armWait();
    void onListsAnswered(RequestKind request);
    void fail(int status, const QString &text);
    // The request could not be handed to the server (no address): unreachable.
    void failNothingSent();
    void finish();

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
    const Host m_host;
    Said m_said;
    ScriptResult m_result;
    QTimer m_wait;
    PageDraft m_draft;
    std::function<void()> m_whenIdle;
    bool m_listRequestStarted = false;
    bool m_awaitingLists = false;
    bool m_resent = false;
    bool m_exchangeOpen = false;
    // The job's own page is out: only then are a and s its answers.
    bool m_pageOut = false;
    bool m_finished = false;
    // Since when the store has refused the lists; what it said last.
    QElapsedTimer m_storeBusy;
    // The status panel's last failure text, for a report that did not arrive whole.
    QString m_statusFailure;
    // The report on its way out: where to, and the next row.
    QPointer<QIODevice> m_output;
    WriteSlice m_writeSlice;
    bool m_streamed = false;
    QTimer m_nextSlice;
    int m_reportRows = 0;
    int m_nextRow = 0;
};
