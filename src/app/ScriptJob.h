#pragma once

#include "app/ScriptRequest.h"
#include "app/ScriptResult.h"

#include <QObject>
#include <QTimer>

#include <optional>

class ClientSession;
struct PageDraft;

// One request of a script, carried out through the session's intention
// methods and ended by its signals: a page up to the server's s, a list
// fetch up to the stored lists, a report up to its last part. Each answer
// must come within the request's wait. A job runs once and then reports
// finished().
class ScriptJob final : public QObject {
    Q_OBJECT

public:
    // How the job's session runs: in a running window the window shows the
    // outcome and the queue fetches lists; on its own the job fetches them.
    enum class Host { Window, Standalone };

    ScriptJob(ClientSession &session, const ScriptRequest &request, Host host,
              QObject *parent = nullptr);

    void start();

Q_SIGNALS:
    void finished(const ScriptResult &result);

private:
    void startPage();
    void startList();
    void startListUpdate();
    void startReport();
    // The page as the send panel would hold it, or nothing (the result says why).
    std::optional<PageDraft> draft();
    std::optional<QString> resolve(const ScriptRequest::Recipient &recipient);
    bool checkMessage(QString &message);

    void onRequestStarted(char type);
    void onPageAnswered(bool outOfDate);
    void onListsOutOfDate();
    void onTransmission(int failed);
    void onListsStored();
    void onReportFinished(int end);
    void armWait();
    void fail(int status, const QString &text);
    // The request could not be handed to the server (no address): unreachable.
    void failNothingSent();
    void finish();

    ClientSession &m_session;
    const ScriptRequest m_request;
    const Host m_host;
    ScriptResult m_result;
    QTimer m_wait;
    bool m_listRequestStarted = false;
    bool m_awaitingLists = false;
    bool m_finished = false;
};
