#pragma once

#include "front/ScriptJob.h"
#include "paging/PageDraft.h"

// A script's page, up to the server's s: the names found in the stored
// lists and the texts made fit by the session, then frame A. Lists out of
// date are fetched and the page is sent once more.
class PageJob final : public ScriptJob {
    Q_OBJECT

public:
    PageJob(ClientSession &session, const ScriptRequest &request, Host host,
            QObject *parent = nullptr);

private:
    void run() override;
    // The page made of the request with the lists as they are now; nothing
    // when it cannot be made (failing with `status`).
    std::optional<PageDraft> draft(int status);
    void sendDraft();
    void onPageAnswered(bool outOfDate);
    void fetchOutOfDateLists();
    void onTransmission(int failed);
    void onListsStored();
    void resend();

    const Host m_host;
    PageDraft m_draft;
    bool m_listRequestStarted = false;
    bool m_awaitingLists = false;
    bool m_resent = false;
    // The job's own page is out: only then are a and s its answers.
    bool m_pageOut = false;
};
