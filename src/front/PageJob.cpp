#include "front/PageJob.h"

#include "lang/Messages.h"
#include "session/ClientSession.h"
#include "session/SessionTypes.h"

PageJob::PageJob(ClientSession &session, const ScriptRequest &request, Host host, QObject *parent)
    : ScriptJob(session, request, parent)
    , m_host(host)
{
}

void PageJob::run()
{
    connect(&session(), &ClientSession::requestStarted, this, [this](RequestKind kind) {
        if (kind == RequestKind::ListRequest)
            m_listRequestStarted = true;
    });
    const std::optional<PageDraft> page = draft(ScriptResult::BadInput);
    if (!page)
        return;
    m_draft = *page;
    connect(&session(), &ClientSession::pageAnswered, this,
            [this](PageAnswer answer) { onPageAnswered(answer == PageAnswer::ListsOutOfDate); });
    connect(&session(), &ClientSession::transmissionReported, this, &PageJob::onTransmission);
    connect(&session(), &ClientSession::listsStored, this, &PageJob::onListsStored);
    connect(&session(), &ClientSession::listsNotStored, this, [this](const QString &text) {
        if (m_awaitingLists)
            retryLists(text);
    });
    whenLinkIdle([this] { sendDraft(); });
}

std::optional<PageDraft> PageJob::draft(int status)
{
    ScriptPageRequest asked;
    for (const ScriptRequest::Recipient &recipient : request().recipients)
        asked.names.append({recipient.group, recipient.name});
    asked.everybody = request().everybody;
    asked.sender = request().sender;
    asked.message = request().message;
    asked.truncate = request().truncate;
    const ScriptPageDraft made = session().scriptPage(asked);
    // Said once: a page sent once more has the same texts.
    if (!m_resent)
        result().warnings += made.warnings;
    if (!made.draft)
        fail(status, made.problem);
    return made.draft;
}

void PageJob::sendDraft()
{
    PageOutcome outcome = PageOutcome::Refused;
    const bool sent =
        handedOver(RequestKind::Page, [this, &outcome] { outcome = session().sendPage(m_draft); });
    if (isFinished())
        return;
    if (outcome != PageOutcome::Sent) {
        // The session has said why (a message); the runner passes it on.
        fail(ScriptResult::BadInput, QString());
        return;
    }
    if (!sent) {
        // No server address: nothing was sent.
        failNothingSent();
        return;
    }
    m_pageOut = true;
    openExchange();
    armWait();
}

void PageJob::onPageAnswered(bool outOfDate)
{
    if (!m_pageOut)
        return; // another request's answer
    if (!outOfDate) {
        armWait();
        return;
    }
    if (m_resent) {
        fail(ScriptResult::ListsOutOfDate, session().langText(Messages::Page07));
        return;
    }
    m_pageOut = false;
    m_awaitingLists = true;
    // With "2" the session asks for the lists itself, right after this signal.
    m_listRequestStarted = false;
    QTimer::singleShot(0, this, &PageJob::fetchOutOfDateLists);
}

void PageJob::fetchOutOfDateLists()
{
    if (isFinished())
        return;
    if (m_listRequestStarted)
        armWait(); // the session asked for them itself
    else
        askForLists();
}

void PageJob::onTransmission(int failed)
{
    if (!m_pageOut)
        return;
    if (failed != 0) {
        fail(ScriptResult::TransmissionsFailed, session().langText(Messages::Page08).arg(failed));
        return;
    }
    if (m_host == Host::Window)
        session().showStatusNotice(session().langText(Messages::Page17));
    result().output = (session().langText(Messages::Page16) + u'\n').toUtf8();
    finish();
}

void PageJob::onListsStored()
{
    if (!m_awaitingLists)
        return;
    m_awaitingLists = false;
    m_resent = true;
    // Out of the handler that stored the lists: the next request opens a connection.
    QTimer::singleShot(0, this, &PageJob::resend);
}

void PageJob::resend()
{
    if (isFinished())
        return;
    // The same names in the lists as they are now; one that is gone ends the page.
    const std::optional<PageDraft> page = draft(ScriptResult::ListsOutOfDate);
    if (!page)
        return;
    m_draft = *page;
    whenLinkIdle([this] { sendDraft(); });
}
