#include "front/ScriptJob.h"

#include "lang/Messages.h"
#include "paging/AlertText.h"
#include "paging/ComposeKeys.h"
#include "paging/MessageText.h"
#include "paging/NameMatch.h"
#include "session/ClientSession.h"
#include "session/SessionTypes.h"
#include "session/StoreRetry.h"

#include <QIODevice>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Rows of the report read and written at a time, as the Export button does.
constexpr int ReportSliceRows = 5000;
// The next slice is read once the reader has taken the output down to this.
constexpr qint64 ReportBacklogBytes = 512 * 1024;

qint64 s_largestHeldOutput = 0;

// Between attempts to store lists another program keeps locked.
constexpr int RefetchPauseMs = 1000;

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
    connect(&m_wait, &QTimer::timeout, this, [this] {
        fail(ScriptResult::Unreachable,
             m_session.langText(Messages::Page06).arg(m_request.waitSeconds));
    });
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &ScriptJob::writeReportSlice);
}

void ScriptJob::streamReportTo(QIODevice *device, WriteSlice write)
{
    m_streamed = true;
    m_output = device;
    m_writeSlice = write ? std::move(write) : [device](const QByteArray &slice) {
        return device->write(slice) == slice.size();
    };
    if (!device)
        return;
    const auto resume = [this] {
        if (m_reportRows > 0 || m_nextRow > 0)
            m_nextSlice.start();
    };
    connect(device, &QIODevice::bytesWritten, this, resume);
    connect(device, &QIODevice::aboutToClose, this, resume);
    connect(device, &QObject::destroyed, this, resume);
}

qint64 ScriptJob::largestHeldOutput()
{
    return s_largestHeldOutput;
}

void ScriptJob::resetLargestHeldOutput()
{
    s_largestHeldOutput = 0;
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
    connect(&m_session, &ClientSession::requestStarted, this, [this](RequestKind type) {
        if (type == RequestKind::ListRequest)
            m_listRequestStarted = true;
    });
    connect(&m_session, &ClientSession::requestEnded, this, &ScriptJob::onRequestEnded);
    connect(&m_session, &ClientSession::requestEnded, this, &ScriptJob::onListsAnswered);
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
    case ScriptRequest::Kind::Register:
        startRegister();
        break;
    }
}

bool ScriptJob::handedOver(RequestKind type, const std::function<void()> &send)
{
    bool started = false;
    const QMetaObject::Connection watch =
        connect(&m_session, &ClientSession::requestStarted, this,
                [&started, type](RequestKind startedType) { started |= startedType == type; });
    send();
    disconnect(watch);
    return started;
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

std::optional<QString> ScriptJob::resolve(const ScriptRequest::Recipient &recipient, int status)
{
    const QStringList stored =
        namesOf(recipient.group ? m_session.groupEntries() : m_session.recipientEntries());
    if (stored.isEmpty()) {
        // Nothing to match against: say so rather than name no nearest entry.
        fail(status, m_session.langText(recipient.group ? Messages::Page20 : Messages::Page19));
        return std::nullopt;
    }
    const NameMatch::Result found = NameMatch::find(recipient.name, stored);
    if (!found.match) {
        const Message &text = recipient.group ? Messages::Page11 : Messages::Page10;
        fail(status, m_session.langText(text).arg(recipient.name, found.nearest.join(u", "_s)));
    }
    return found.match;
}

bool ScriptJob::prepareTexts()
{
    QString message = AlertText::toPageText(m_request.message);
    if (message != m_request.message)
        m_result.warnings.append(m_session.langText(Messages::Page14).arg(message));
    if (message.size() > MessageText::MaxLength) {
        if (!m_request.truncate) {
            fail(ScriptResult::BadInput, m_session.langText(Messages::Page13).arg(message.size()));
            return false;
        }
        m_result.warnings.append(
            m_session.langText(Messages::Page22).arg(message.size() - MessageText::MaxLength));
        message.truncate(MessageText::MaxLength);
    }
    if (MessageText::isBlank(message)) {
        fail(ScriptResult::BadInput, m_session.langText(Messages::Page12));
        return false;
    }
    const QString sender = AlertText::toPageText(m_request.sender);
    if (sender != m_request.sender)
        m_result.warnings.append(m_session.langText(Messages::Page21).arg(sender));
    if (sender.trimmed().size() > ComposeKeys::SenderMaxLength) {
        fail(ScriptResult::BadInput, m_session.langText(Messages::Page15));
        return false;
    }
    m_draft.message = message;
    m_draft.sender = sender;
    return true;
}

std::optional<PageDraft> ScriptJob::draft(int status)
{
    PageDraft page = m_draft;
    page.recipients.clear();
    page.everybody = m_request.everybody;
    if (!page.everybody) {
        for (const ScriptRequest::Recipient &recipient : m_request.recipients) {
            const std::optional<QString> name = resolve(recipient, status);
            if (!name)
                return std::nullopt;
            page.recipients.append(
                {*name, recipient.group ? RecipientKind::Group : RecipientKind::Person});
        }
    }
    page.clientId = m_session.identity().clientId;
    return page;
}

void ScriptJob::startPage()
{
    if (!m_request.everybody && m_request.recipients.isEmpty()) {
        fail(ScriptResult::BadInput, m_session.langText(Messages::Page09));
        return;
    }
    if (!prepareTexts())
        return;
    const std::optional<PageDraft> page = draft(ScriptResult::BadInput);
    if (!page)
        return;
    m_draft = *page;
    connect(&m_session, &ClientSession::pageAnswered, this,
            [this](PageAnswer answer) { onPageAnswered(answer == PageAnswer::ListsOutOfDate); });
    connect(&m_session, &ClientSession::transmissionReported, this, &ScriptJob::onTransmission);
    connect(&m_session, &ClientSession::listsStored, this, &ScriptJob::onListsStored);
    connect(&m_session, &ClientSession::listsNotStored, this, &ScriptJob::onListsNotStored);
    whenLinkIdle([this] { sendDraft(); });
}

void ScriptJob::sendDraft()
{
    PageSender::Outcome outcome = PageSender::Outcome::Refused;
    const bool sent =
        handedOver(RequestKind::Page, [this, &outcome] { outcome = m_session.sendPage(m_draft); });
    if (m_finished)
        return;
    if (outcome != PageSender::Outcome::Sent) {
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
    if (!m_exchangeOpen) {
        m_exchangeOpen = true;
        m_session.beginScriptExchange();
    }
    armWait();
}

void ScriptJob::onPageAnswered(bool outOfDate)
{
    if (!m_pageOut)
        return; // another request's answer
    if (!outOfDate) {
        armWait();
        return;
    }
    if (m_resent) {
        fail(ScriptResult::ListsOutOfDate, m_session.langText(Messages::Page07));
        return;
    }
    m_pageOut = false;
    m_awaitingLists = true;
    // With "2" the session asks for the lists itself, right after this signal.
    m_listRequestStarted = false;
    QTimer::singleShot(0, this, &ScriptJob::fetchOutOfDateLists);
}

void ScriptJob::fetchOutOfDateLists()
{
    if (m_finished)
        return;
    if (m_listRequestStarted)
        armWait(); // the session asked for them itself
    else
        askForLists();
}

void ScriptJob::askForLists()
{
    if (!handedOver(RequestKind::ListRequest, [this] { m_session.fetchLists(); })) {
        failNothingSent();
        return;
    }
    armWait();
}

void ScriptJob::onTransmission(int failed)
{
    if (!m_pageOut)
        return;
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
    if (!m_awaitingLists)
        return;
    m_awaitingLists = false;
    m_resent = true;
    // Out of the handler that stored the lists: the next request opens a connection.
    QTimer::singleShot(0, this, &ScriptJob::resend);
}

void ScriptJob::resend()
{
    if (m_finished)
        return;
    // The same names in the lists as they are now; one that is gone ends the page.
    const std::optional<PageDraft> page = draft(ScriptResult::ListsOutOfDate);
    if (!page)
        return;
    m_draft = *page;
    whenLinkIdle([this] { sendDraft(); });
}

void ScriptJob::startList()
{
    QStringList lines;
    // The server's texts, made safe for the terminal they are printed on.
    if (m_request.list == u"canned") {
        for (const QString &text : m_session.cannedTexts())
            lines.append(ScriptResult::visible(text));
    } else {
        const bool groups = m_request.list == u"groups";
        for (const ListEntry &entry :
             groups ? m_session.groupEntries() : m_session.recipientEntries())
            lines.append(ScriptResult::visible(entry.serial) + u'\t' +
                         ScriptResult::visible(entry.name));
    }
    for (const QString &line : std::as_const(lines))
        m_result.output += (line + u'\n').toUtf8();
    finish();
}

void ScriptJob::failNothingSent()
{
    const ClientIdentity identity = m_session.identity();
    fail(ScriptResult::Unreachable,
         m_session.langText(Messages::Page05).arg(identity.serverIp + u':' + identity.serverPort));
}

void ScriptJob::onListsNotStored(const QString &text)
{
    if (m_finished || (m_request.kind != ScriptRequest::Kind::UpdateLists && !m_awaitingLists))
        return;
    if (!m_storeBusy.isValid())
        m_storeBusy.start();
    if (m_storeBusy.elapsed() >= waitMs()) {
        fail(ScriptResult::Unreachable,
             m_session.langText(Messages::Page27).arg(m_request.waitSeconds).arg(text));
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

void ScriptJob::startListUpdate()
{
    connect(&m_session, &ClientSession::listsNotStored, this, &ScriptJob::onListsNotStored);
    whenLinkIdle([this] {
        // From now on the lists that come are the ones this job asked for.
        connect(&m_session, &ClientSession::listsStored, this, &ScriptJob::finish);
        askForLists();
    });
}

void ScriptJob::startReport()
{
    whenLinkIdle([this] {
        connect(&m_session, &ClientSession::statusFailure, this,
                [this](const QString &text) { m_statusFailure = text; });
        connect(&m_session, &ClientSession::reportProgress, this, &ScriptJob::armWait);
        connect(&m_session, &ClientSession::reportFinished, this,
                [this](ReportEnd end) { onReportFinished(static_cast<int>(end)); });
        const QDateTime from(m_request.from, QTime(0, 0));
        const QDateTime to(m_request.to, QTime(23, 59, 59));
        if (!m_session.queryReport(from, to)) {
            if (!m_finished)
                fail(ScriptResult::BadInput, QString());
            return;
        }
        if (!m_finished)
            armWait();
    });
}

void ScriptJob::onReportFinished(int end)
{
    switch (static_cast<ReportEnd>(end)) {
    case ReportEnd::Done:
    case ReportEnd::Empty:
    case ReportEnd::Cut: {
        const std::optional<int> rows = m_session.reportRows();
        if (!rows) {
            fail(ScriptResult::Unusable, QString()); // the store said why
            break;
        }
        // The rows stored up to now; the header goes even with none.
        m_reportRows = *rows;
        m_nextRow = 0;
        m_nextSlice.start();
        break;
    }
    case ReportEnd::Dropped:
    case ReportEnd::Malformed:
        // The same words as the window's status panel.
        fail(ScriptResult::Unreachable,
             m_statusFailure.isEmpty() ? m_session.langText(Messages::Page18) : m_statusFailure);
        break;
    }
}

void ScriptJob::writeReportSlice()
{
    if (m_finished)
        return;
    if (m_streamed && (!m_output || !m_output->isOpen())) {
        // The reader went away: nobody is left to tell.
        fail(ScriptResult::Unreachable, QString());
        return;
    }
    if (m_output && m_output->bytesToWrite() > ReportBacklogBytes)
        return; // resumed as the reader takes what is there
    const std::optional<QByteArray> csv = m_session.reportCsv(m_nextRow, ReportSliceRows);
    if (!csv) {
        fail(ScriptResult::Unusable, QString()); // the store said why
        return;
    }
    m_nextRow += ReportSliceRows;
    if (m_streamed) {
        if (!m_writeSlice(*csv)) {
            fail(ScriptResult::Unreachable, QString());
            return;
        }
        s_largestHeldOutput =
            std::max(s_largestHeldOutput, csv->size() + (m_output ? m_output->bytesToWrite() : 0));
    } else {
        m_result.output += *csv;
    }
    // A reader that takes nothing for the whole wait must not hold the window's scripts up.
    armWait();
    if (m_nextRow >= m_reportRows) {
        finish();
        return;
    }
    m_nextSlice.start();
}

void ScriptJob::startRegister()
{
    if (const std::optional<Registration> stored = m_session.storedRegistration()) {
        fail(ScriptResult::Unusable,
             m_session.langText(Messages::Page24)
                 .arg(stored->clientName,
                      stored->serverIp + u':' + QString::number(stored->serverPort)));
        return;
    }
    whenLinkIdle([this] {
        watchRegistration();
        bool checked = false;
        const RegistrationFields fields{m_request.serverIp, m_request.serverPort,
                                        m_request.clientId};
        const bool sent = handedOver(RequestKind::Registration, [this, &checked, &fields] {
            checked = m_session.registerClient(fields, true);
        });
        if (m_finished)
            return;
        if (!checked) {
            // The session has said why (a message); the runner passes it on.
            fail(ScriptResult::BadInput, QString());
            return;
        }
        if (!sent) {
            failNothingSent();
            return;
        }
        armWait();
    });
}

void ScriptJob::watchRegistration()
{
    connect(&m_session, &ClientSession::registrationAccepted, this, &ScriptJob::armWait);
    connect(&m_session, &ClientSession::registrationRefused, this,
            [this](RegistrationRefusal result) {
                fail(ScriptResult::Unusable,
                     m_session.langText(result == RegistrationRefusal::Full ? Messages::Msg08
                                                                            : Messages::Msg07));
            });
    connect(&m_session, &ClientSession::listsStored, this, [this] {
        const ClientIdentity identity = m_session.identity();
        m_result.output =
            (m_session.langText(Messages::Page25)
                 .arg(identity.clientId, identity.serverIp + u':' + identity.serverPort) +
             u'\n')
                .toUtf8();
        finish();
    });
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
        m_wait.start(std::max(waitMs(), StoreRetry::Attempts * StoreRetry::DelayMs + 1000));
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
    m_nextSlice.stop();
    m_whenIdle = nullptr;
    routeMessages(false);
    disconnect(&m_session, nullptr, this, nullptr);
    if (std::exchange(m_exchangeOpen, false))
        m_session.endScriptExchange();
    Q_EMIT finished(m_result);
}
