/*
 * Carries out one ScriptRequest against a ClientSession. It calls the session's intention methods
 * and ends on its signals, filling m_result and emitting finished once. A page is checked and
 * resolved into a PageDraft, sent, then followed through answer, possible list refresh and
 * transmission report. Lists are answered at once from the store. A list update waits for
 * listsStored, and a report waits for its end. m_wait is re-armed at each stage and fails the job
 * when it runs out. fail() and finish() make the first outcome the only one.
 */
#include "app/ScriptJob.h"

#include "app/ClientSession.h"
#include "app/PageAnswer.h"
#include "app/ReportEnd.h"
#include "lang/Messages.h"
#include "paging/MessageText.h"
#include "paging/NameMatch.h"
#include "paging/PageSender.h"

#include "wire/FrameType.h"

using namespace Qt::StringLiterals;

namespace {

// Compared with the trimmed sender, so 13 characters are refused and surrounding spaces do not
// count.
constexpr qsizetype SenderLimit = 12;

QStringList namesOf(const QList<ListEntry> &entries)
{
    QStringList names;
    for (const ListEntry &entry : entries)
        names.append(entry.name);
    return names;
}

} // namespace

ScriptJob::ScriptJob(ClientSession &session, const ScriptRequest &request, Host host,
                     QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_request(request)
    , m_host(host)
{
    m_wait.setSingleShot(true);
    // Zero or negative waits become 1 s; the default 15 gives 15 000 ms.
    m_wait.setInterval(std::max(1, m_request.waitSeconds) * 1000);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        fail(ScriptResult::Unreachable,
             m_session.langText(Messages::Page06).arg(m_request.waitSeconds));
    });
}

void ScriptJob::start()
{
    // Session connections are made here and all dropped in finish(), so no session signal reaches
    // a finished job.
    connect(&m_session, &ClientSession::linkFailed, this, [this] {
        const ClientIdentity identity = m_session.identity();
        fail(ScriptResult::Unreachable, m_session.langText(Messages::Page05)
                                            .arg(identity.serverIp + u':' + identity.serverPort));
    });
    connect(&m_session, &ClientSession::requestStarted, this, &ScriptJob::onRequestStarted);
    switch (m_request.kind) {
    case ScriptRequest::Kind::Page:
        startPage();
        break;
    case ScriptRequest::Kind::List:
        startList();
        break;
    case ScriptRequest::Kind::UpdateLists:
        startListUpdate();
        break;
    case ScriptRequest::Kind::Report:
        startReport();
        break;
    }
}

void ScriptJob::onRequestStarted(char type)
{
    if (type == FrameType::ListRequest)
        m_listRequestStarted = true;
}

std::optional<QString> ScriptJob::resolve(const ScriptRequest::Recipient &recipient)
{
    // A group is matched only against stored groups, a person only against stored recipients.
    const QStringList stored =
        namesOf(recipient.group ? m_session.groupEntries() : m_session.recipientEntries());
    if (stored.isEmpty()) {
        // Nothing to match against: say so rather than name no nearest entry.
        fail(ScriptResult::BadInput,
             m_session.langText(recipient.group ? Messages::Page20 : Messages::Page19));
        return std::nullopt;
    }
    const NameMatch::Result found = NameMatch::find(recipient.name, stored);
    // On no match, the error lists the nearest stored names; found.match is empty then, so the
    // caller stops.
    if (!found.match) {
        const Message &text = recipient.group ? Messages::Page11 : Messages::Page10;
        fail(ScriptResult::BadInput,
             m_session.langText(text).arg(recipient.name, found.nearest.join(u", "_s)));
    }
    return found.match;
}

bool ScriptJob::checkMessage(QString &message)
{
    QString text = MessageText::filtered(message);
    // A message the filter changed still goes out, with a warning in the result.
    if (text != message)
        m_result.warnings.append(m_session.langText(Messages::Page14));
    // Over MaxLength, the message is refused unless the request allows truncating, in which case
    // it is cut to MaxLength.
    if (text.size() > MessageText::MaxLength) {
        if (!m_request.truncate) {
            fail(ScriptResult::BadInput, m_session.langText(Messages::Page13).arg(text.size()));
            return false;
        }
        text.truncate(MessageText::MaxLength);
    }
    // The blank test comes after filtering and cutting, so text that filters to nothing is
    // refused.
    if (MessageText::isBlank(text)) {
        fail(ScriptResult::BadInput, m_session.langText(Messages::Page12));
        return false;
    }
    message = text;
    return true;
}

std::optional<PageDraft> ScriptJob::draft()
{
    // Checks run cheapest first; the first failing recipient stops the draft, and later ones are
    // not looked up.
    if (!m_request.everybody && m_request.recipients.isEmpty()) {
        fail(ScriptResult::BadInput, m_session.langText(Messages::Page09));
        return std::nullopt;
    }
    if (m_request.sender.trimmed().size() > SenderLimit) {
        fail(ScriptResult::BadInput, m_session.langText(Messages::Page15));
        return std::nullopt;
    }
    PageDraft page;
    page.everybody = m_request.everybody;
    if (!page.everybody) {
        for (const ScriptRequest::Recipient &recipient : m_request.recipients) {
            const std::optional<QString> name = resolve(recipient);
            if (!name)
                return std::nullopt;
            page.recipients.append(
                {*name, recipient.group ? RecipientKind::Group : RecipientKind::Person});
        }
    }
    page.message = m_request.message;
    if (!checkMessage(page.message))
        return std::nullopt;
    page.sender = m_request.sender;
    page.clientId = m_session.identity().clientId;
    return page;
}

void ScriptJob::startPage()
{
    const std::optional<PageDraft> page = draft();
    if (!page)
        return;
    bool handedOver = false;
    // Counts whether sendPage handed a Page frame to the link; the lambda refers to a local, so it
    // is disconnected before returning.
    const QMetaObject::Connection started =
        connect(&m_session, &ClientSession::requestStarted, this,
                [&handedOver](char type) { handedOver |= type == FrameType::Page; });
    connect(&m_session, &ClientSession::pageAnswered, this,
            [this](PageAnswer answer) { onPageAnswered(answer == PageAnswer::ListsOutOfDate); });
    connect(&m_session, &ClientSession::transmissionReported, this, &ScriptJob::onTransmission);
    connect(&m_session, &ClientSession::listsStored, this, &ScriptJob::onListsStored);
    const PageSender::Outcome outcome = m_session.sendPage(*page);
    disconnect(started);
    // Session signals raised during sendPage may already have ended the job.
    if (m_finished)
        return;
    if (outcome != PageSender::Outcome::Sent) {
        // The session has said why (a message); the runner passes it on.
        fail(ScriptResult::BadInput, QString());
        return;
    }
    if (!handedOver) {
        // No server address: nothing was sent.
        failNothingSent();
        return;
    }
    // The server's answer must now come within the wait.
    armWait();
}

void ScriptJob::onPageAnswered(bool outOfDate)
{
    // A plain answer restarts the wait, now for the transmission report.
    if (!outOfDate) {
        armWait();
        return;
    }
    // With "2" the session asks for the lists itself, right after this signal.
    QTimer::singleShot(0, this, &ScriptJob::onListsOutOfDate);
}

void ScriptJob::onListsOutOfDate()
{
    if (m_finished)
        return;
    // Left to itself, a standalone session has no queue to fetch the lists, so the job asks for
    // them.
    if (!m_listRequestStarted && m_host == Host::Standalone) {
        // A session of its own ends before the queue's follow-up would come.
        m_session.updateLists();
    }
    // In a window, stale lists with no list request under way end the job at once.
    if (!m_listRequestStarted && m_host == Host::Window) {
        fail(ScriptResult::ListsOutOfDate, m_session.langText(Messages::Page07));
        return;
    }
    m_awaitingLists = true;
    armWait();
}

void ScriptJob::onTransmission(int failed)
{
    // While fresh lists are awaited, a transmission report does not end the job.
    if (m_awaitingLists)
        return;
    // Any nonzero count of failed transmissions fails the job, and the count goes into the text.
    if (failed != 0) {
        fail(ScriptResult::TransmissionsFailed, m_session.langText(Messages::Page08).arg(failed));
        return;
    }
    if (m_host == Host::Window)
        m_session.showStatusNotice(m_session.langText(Messages::Page17));
    m_result.output = (m_session.langText(Messages::Page16) + u'\n').toUtf8();
    finish();
}

void ScriptJob::onListsStored()
{
    // A list update ends when the lists are stored; a page that was told its lists were stale ends
    // as ListsOutOfDate once they arrive.
    if (m_request.kind == ScriptRequest::Kind::UpdateLists) {
        finish();
        return;
    }
    if (m_awaitingLists)
        fail(ScriptResult::ListsOutOfDate, m_session.langText(Messages::Page07));
}

void ScriptJob::startList()
{
    QStringList lines;
    // "canned" gives the canned texts and "groups" gives the groups; any other value gives the
    // recipients, each as serial, tab and name.
    if (m_request.list == u"canned") {
        lines = m_session.cannedTexts();
    } else {
        const bool groups = m_request.list == u"groups";
        for (const ListEntry &entry :
             groups ? m_session.groupEntries() : m_session.recipientEntries())
            lines.append(entry.serial + u'\t' + entry.name);
    }
    for (const QString &line : std::as_const(lines))
        m_result.output += (line + u'\n').toUtf8();
    // Lists finish within start(), so finished is emitted before start() returns.
    finish();
}

void ScriptJob::failNothingSent()
{
    const ClientIdentity identity = m_session.identity();
    fail(ScriptResult::Unreachable,
         m_session.langText(Messages::Page05).arg(identity.serverIp + u':' + identity.serverPort));
}

void ScriptJob::startListUpdate()
{
    connect(&m_session, &ClientSession::listsStored, this, &ScriptJob::onListsStored);
    m_session.updateLists();
    // updateLists raises requestStarted with ListRequest at once when it hands a request over;
    // without it, nothing was sent.
    if (!m_listRequestStarted) {
        failNothingSent();
        return;
    }
    armWait();
}

void ScriptJob::startReport()
{
    // Each report part re-arms the wait, so only a pause longer than the wait ends a long report.
    connect(&m_session, &ClientSession::reportProgress, this, &ScriptJob::armWait);
    connect(&m_session, &ClientSession::reportFinished, this,
            [this](ReportEnd end) { onReportFinished(static_cast<int>(end)); });
    // Whole days: from equal to to, on one date, spans 00:00:00 to 23:59:59 of that date.
    const QDateTime from(m_request.from, QTime(0, 0));
    const QDateTime to(m_request.to, QTime(23, 59, 59));
    if (!m_session.queryReport(from, to)) {
        if (!m_finished)
            fail(ScriptResult::BadInput, QString());
        return;
    }
    if (!m_finished)
        armWait();
}

void ScriptJob::onReportFinished(int end)
{
    // Done, Empty and Cut all give the stored CSV; a cut report still answers with what it holds.
    switch (static_cast<ReportEnd>(end)) {
    case ReportEnd::Done:
    case ReportEnd::Empty:
    case ReportEnd::Cut: {
        const std::optional<QByteArray> csv = m_session.reportCsv();
        if (!csv) {
            fail(ScriptResult::Unusable, QString()); // the store said why
            break;
        }
        m_result.output = *csv;
        finish();
        break;
    }
    case ReportEnd::Dropped:
    case ReportEnd::Malformed:
        fail(ScriptResult::Unreachable, m_session.langText(Messages::Page18));
        break;
    }
}

void ScriptJob::armWait()
{
    m_wait.start();
}

void ScriptJob::fail(int status, const QString &text)
{
    // Only the first outcome is kept; later failures and timeouts are ignored.
    if (m_finished)
        return;
    m_result.status = status;
    m_result.error = text;
    finish();
}

void ScriptJob::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_wait.stop();
    // Drops every session connection, including those made in start and its helpers, before
    // telling the caller.
    disconnect(&m_session, nullptr, this, nullptr);
    Q_EMIT finished(m_result);
}
