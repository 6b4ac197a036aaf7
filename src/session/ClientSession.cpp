#include "session/ClientSession.h"

#include "base/Clock.h"
#include "base/Messenger.h"
#include "base/PrivateFiles.h"
#include "lang/LangFile.h"
#include "lang/LanguageSwitch.h"
#include "lang/Languages.h"
#include "lang/UiTextEditor.h"
#include "link/Item.h"
#include "link/ServerLink.h"
#include "paging/ScriptPage.h"
#include "registration/RegistrationFlow.h"
#include "report/ReportBrowser.h"
#include "report/ReportCsvWriter.h"
#include "session/StoreRetry.h"
#include "store/ClientStore.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseError.h"
#include "wire/FrameFormat.h"
#include "wire/FrameType.h"
#include "wire/ServerFrame.h"
#include "wire/ServerFrameParser.h"
#include "wire/ServerFrameReader.h"
#include "wire/StandardFrames.h"

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;
namespace Parser = ServerFrameParser;

Q_LOGGING_CATEGORY(lcSession, "quorvel.session", QtWarningMsg)

namespace {

char byteChar(QByteArrayView frame, int offset)
{
    const std::optional<std::uint8_t> byte = Parser::byteAt(frame, offset);
    return byte ? static_cast<char>(*byte) : '\0';
}

const Message &messageFor(LinkFailure failure)
{
    switch (failure) {
    case LinkFailure::Send:
        return Messages::Msg10;
    case LinkFailure::Receive:
        return Messages::Msg11;
    case LinkFailure::Connect:
        return Messages::Msg12;
    case LinkFailure::Lookup:
        return Messages::Msg15;
    case LinkFailure::Address:
        return Messages::Msg44;
    case LinkFailure::General:
        break;
    }
    return Messages::Msg09;
}

} // namespace

ClientSession::ClientSession(Messenger &messenger, const Clock &clock, const Options &options,
                             QObject *parent)
    : QObject(parent)
    , m_messenger(messenger)
    , m_clock(clock)
    , m_options(options)
    , m_discovery(new DiscoveryResponder(options.discoveryPort, this))
    , m_pageSender(std::make_unique<PageSender>(static_cast<Notifier &>(*this),
                                                static_cast<FrameSender &>(*this)))
    , m_reportBrowser(new ReportBrowser(*this, *this, this))
    , m_storeRetry(new StoreRetry(this))
{
    m_registrationFlow = std::make_unique<RegistrationFlow>(*this);
    connect(m_registrationFlow.get(), &RegistrationFlow::waitChanged, this,
            &ClientSession::registrationWaitChanged);
    connect(m_registrationFlow.get(), &RegistrationFlow::waitTimedOut, this,
            &ClientSession::registrationWaitTimedOut);
    connect(m_registrationFlow.get(), &RegistrationFlow::storedPortRejected, this,
            &ClientSession::storedPortRejected);
    connect(m_reportBrowser, &ReportBrowser::exportStarted, this,
            &ClientSession::reportExportStarted);
    connect(m_reportBrowser, &ReportBrowser::exportFinished, this,
            &ClientSession::reportExportFinished);
    connect(m_reportBrowser, &ReportBrowser::exportFailed, this,
            &ClientSession::reportExportFailed);
}

RegistrationFlow::Opening ClientSession::openRegistration()
{
    return m_registrationFlow->FormShow();
}

QString ClientSession::registrationWaitText() const
{
    return m_registrationFlow->waitText();
}

void ClientSession::offerFirstRegistration(const RegistrationFields &fields)
{
    m_registrationFlow->setFirstFields(fields);
}

RegistrationFields ClientSession::firstRegistration() const
{
    return m_registrationFlow->firstFields();
}

ReportTableModel *ClientSession::reportModel()
{
    return m_reportBrowser->model();
}

ReportBrowser::TitleClick ClientSession::sortReport(int column, const QStringList &titles)
{
    return m_reportBrowser->DBGrid3TitleClick(column, titles);
}

QString ClientSession::reportMessage(int row) const
{
    return m_reportBrowser->memoText(row);
}

bool ClientSession::exportReport(FileChooser &files)
{
    return m_reportBrowser->btnExportClick(files, m_state.WorkingDirectory);
}

bool ClientSession::isExportingReport() const
{
    return m_reportBrowser->isExporting();
}

QString ClientSession::captionText(const QString &language, const QString &key,
                                   const QString &current) const
{
    return m_langFile ? m_langFile->ReadLangValue(language, key, current) : current;
}

ClientSession::~ClientSession()
{
    // The worker goes first: nothing it posts may reach a half-destroyed session.
    m_worker.reset();
    m_registrationFlow.reset();
    m_link.reset();
}

bool ClientSession::start(const QString &workingDirectory)
{
    // Nothing is read or written in a directory others could turn against the operator.
    if (const QString problem = PrivateFiles::trustProblem(workingDirectory); !problem.isEmpty()) {
        showError(problem);
        return false;
    }
    // Two clients on one Client.mdb would block each other's writes and lose updates.
    auto lock = std::make_unique<QLockFile>(QDir(workingDirectory).filePath(LockFileName));
    lock->setStaleLockTime(0);
    if (!lock->tryLock()) {
        const QString shown = QDir::toNativeSeparators(workingDirectory);
        // Only a lock another client holds means another client.
        const QString problem = lock->error() == QLockFile::LockFailedError
                                    ? QString()
                                    : PrivateFiles::writeProblem(workingDirectory);
        showError(problem.isEmpty() ? langText(Messages::Msg28).arg(shown)
                                    : langText(Messages::Msg43).arg(shown, problem));
        return false;
    }
    m_directoryLock = std::move(lock);
    m_state.WorkingDirectory = workingDirectory;
    m_store = std::make_unique<ClientStore>(workingDirectory);
    m_link = std::make_unique<ServerLink>(m_state, m_state);
    connect(m_link.get(), &ServerLink::frameReceived, this, &ClientSession::onFrame);
    connect(m_link.get(), &ServerLink::connectionDropped, this,
            &ClientSession::onConnectionDropped);
    connect(m_link.get(), &ServerLink::failed, this, &ClientSession::onLinkFailure);
    connect(m_link.get(), &ServerLink::frameTooLong, this, [this] {
        showStatusFailure(langText(Messages::Msg48).arg(ServerFrameReader::MaxHeldBytes));
    });
    connect(m_link->ClientSocket(), &QAbstractSocket::stateChanged, this,
            &ClientSession::onSocketState);
    m_reportBrowser->attach(*m_store);
    m_worker = std::make_unique<TQueryThread>(m_queue, m_clock, m_options.expiryDelay);
    m_langFile = std::make_unique<LangFile>(QDir(workingDirectory).filePath(LangFile::FileName));
    prepareLangFile();
    m_state.CurrentLanguage = m_langFile->ReadLangValue(u"Setting"_s, u"Language"_s, u"English"_s);
    // A session without windows pages with the stored language's word too.
    if (const Language *stored = Languages::find(m_state.CurrentLanguage))
        m_state.FromWord = stored->fromWord.toString();
    try {
        m_store->open();
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
    // Whatever the umask and whatever an older client left: the files are the operator's alone.
    PrivateFiles::makeFilesPrivate(workingDirectory);
    Q_EMIT started();
    return true;
}

void ClientSession::prepareLangFile()
{
    m_langFile->removeStaleTemporaries();
    try {
        if (m_langFile->restoreFromBackup())
            showError(langText(Messages::Msg42).arg(m_langFile->path(), m_langFile->backupPath()));
    } catch (const LangFileError &error) {
        showError(error.text());
    }
    if (const QString problem = m_langFile->problem(); !problem.isEmpty())
        showError(langText(Messages::Msg41).arg(m_langFile->path(), problem));
}

void ClientSession::signOn()
{
    if (!isStarted())
        return;
    try {
        if (const std::optional<Registration> registration = m_store->readRegistration()) {
            m_state.CurrentServerIP = registration->serverIp;
            m_state.CurrentServerPort = QString::number(registration->serverPort);
            m_state.CurrentClientID = registration->clientName;
            m_state.setClientIdBytes(registration->clientName);
            Q_EMIT registrationLoaded(*registration);
            SendRegistration(FrameType::RegistrationExisting);
            if (isExchangeOpen())
                m_registrationFlow->signOnSent();
        }
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
}

void ClientSession::resumeWorker()
{
    if (m_worker)
        m_worker->resume();
}

template <typename Result, typename Read> Result ClientSession::readStored(Read read)
{
    if (!isStarted())
        return Result{};
    try {
        return read();
    } catch (const DatabaseError &error) {
        showError(error.text());
        return Result{};
    }
}

std::optional<ComposeLists> ClientSession::composeLists()
{
    return readStored<std::optional<ComposeLists>>([this] {
        return ComposeLists{m_store->recipientNames(), m_store->groupNames(),
                            m_store->cannedTexts()};
    });
}

bool ClientSession::mayClose()
{
    if (m_state.CloseAllowed || !isStarted())
        return true;
    // Signed on: the server is told first, and the window waits a while for its answer.
    try {
        SendRequest(FrameType::OffLine);
    } catch (const DatabaseError &error) {
        // Nothing could be sent: the window closes rather than hang on an error.
        showError(error.text());
        return true;
    }
    m_closePending = true;
    return false;
}

bool ClientSession::closeWaitTick()
{
    if (m_state.CloseWaitTicks++ <= CloseWaitLimit)
        return false;
    if (m_link)
        m_link->dropConnection();
    m_state.CloseAllowed = true;
    return true;
}

void ClientSession::closeDown()
{
    if (!isStarted())
        return;
    try {
        m_store->markOfflineReportRows(m_clock.now());
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
    m_link->dropConnection();
}

void ClientSession::clearStatusNotice()
{
    m_state.StatusKind = StatusKind::Nothing;
    Q_EMIT statusCleared();
}

void ClientSession::buildRequest(char type, const std::optional<QString> &listVersion)
{
    StandardFrames::BuildRequest(m_state, m_state.CurrentClientID,
                                 listVersion ? *listVersion : m_store->listVersion(), type);
}

void ClientSession::SendRequest(char type)
{
    buildRequest(type);
    sendBuiltFrame();
}

void ClientSession::SendRegistration(char flag)
{
    StandardFrames::BuildRegistration(m_state, m_state.CurrentClientID, m_store->listVersion(),
                                      flag);
    sendBuiltFrame();
}

void ClientSession::sendBuiltFrame()
{
    m_chainLimiter.reset();
    if (m_scriptExchange && m_openRequest != 0) {
        m_heldFrame = QByteArray(m_state.SendBuffer.data(), m_state.SendLength);
        return;
    }
    sendFrame();
}

void ClientSession::beginScriptExchange()
{
    m_scriptExchange = true;
}

void ClientSession::endScriptExchange()
{
    m_scriptExchange = false;
    scheduleHeldFrame();
}

void ClientSession::scheduleHeldFrame()
{
    // After the handlers of the answer that ended the exchange, which may chain a request.
    if (m_heldFrame)
        QMetaObject::invokeMethod(this, &ClientSession::sendHeldFrame, Qt::QueuedConnection);
}

void ClientSession::sendHeldFrame()
{
    if (!m_heldFrame || !m_link || (m_scriptExchange && m_openRequest != 0))
        return;
    const QByteArray frame = *std::exchange(m_heldFrame, std::nullopt);
    std::copy(frame.begin(), frame.end(), m_state.SendBuffer.begin());
    m_state.SendLength = static_cast<std::int32_t>(frame.size());
    sendFrame();
}

void ClientSession::sendFrame()
{
    const char type = m_state.SendBuffer[FrameFormat::TypeOffset];
    ++m_requestsSent;
    m_link->SendFrame();
    // Without an address or a valid port the link sends nothing.
    if (m_link->requestType() == 0)
        return;
    m_openRequest = type;
    if (type == FrameType::ReportQuery)
        m_reportAwaited = true;
    Q_EMIT requestStarted(type);
}

void ClientSession::SendFollowUpFrame(const QString &itemText)
{
    Q_UNUSED(itemText) // the queue entry's text is not part of the frame
    if (!chainAllowed(FrameType::FollowUp))
        return;
    StandardFrames::BuildFollowUpFrame(m_state, m_state.ClientIDBytes);
    sendFrame();
}

bool ClientSession::chainAllowed(char type)
{
    if (m_chainLimiter.allow(type, m_clock.tickCount()))
        return true;
    qCDebug(lcSession) << "stopped: the server asked for" << QLatin1Char(type)
                       << "too often; waiting for the operator";
    showStatusFailure(langText(Messages::Msg24));
    return false;
}

void ClientSession::sendChained(char type, const std::optional<QString> &listVersion)
{
    if (!chainAllowed(type)) {
        closeConnection();
        return;
    }
    buildRequest(type, listVersion);
    sendFrame();
}

void ClientSession::showStatusFailure(const QString &text)
{
    m_state.StatusKind = StatusKind::Failure;
    Q_EMIT statusFailure(text);
}

QString ClientSession::langText(const Message &message) const
{
    const QString defaultText = message.defaultString();
    return m_langFile
               ? m_langFile->ReadLangText(m_state.CurrentLanguage, message.keyString(), defaultText)
               : defaultText;
}

QString ClientSession::productTitle() const
{
    return m_state.ProductTitle;
}

QString ClientSession::versionLabel(const QString &version)
{
    bool isNumber = false;
    const double number = version.toDouble(&isNumber);
    return isNumber ? QLocale().toString(number * 0.1, 'g', 15) : version;
}

void ClientSession::showMessage(const Message &message)
{
    showError(langText(message));
}

void ClientSession::showError(const QString &text)
{
    (m_routedMessenger ? *m_routedMessenger : m_messenger).showWarning(productTitle(), text);
}

void ClientSession::closeConnection()
{
    m_link->dropConnection();
}

void ClientSession::onConnectionDropped()
{
    if (const char ended = std::exchange(m_openRequest, '\0')) {
        Q_EMIT requestEnded(ended);
        scheduleHeldFrame();
    }
    if (std::exchange(m_reportAwaited, false) && !m_reportOpen) {
        // Dropped before its first part: an answer of no rows, and said so.
        showStatusFailure(langText(Messages::Msg26).arg(0));
        endReport(ReportEnd::Dropped);
        return;
    }
    if (!m_reportOpen)
        return;
    // The parts that came are kept, and the operator learns the rest is missing.
    m_reportOpen = false;
    try {
        m_store->finishReport();
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
    if (m_reportCut)
        showStatusFailure(langText(Messages::Msg25).arg(m_reportRows));
    else
        showStatusFailure(langText(Messages::Msg26).arg(m_reportRows));
    endReport(m_reportCut ? ReportEnd::Cut : ReportEnd::Dropped);
}

void ClientSession::endReport(ReportEnd end)
{
    Q_EMIT reportFinished(end, end == ReportEnd::Empty ? 0 : m_reportRows);
}

void ClientSession::onSocketState(QAbstractSocket::SocketState socketState)
{
    switch (socketState) {
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        setLinkState(LinkState::Connecting);
        break;
    case QAbstractSocket::ConnectedState:
        setLinkState(LinkState::Waiting);
        break;
    case QAbstractSocket::UnconnectedState:
        setLinkState(LinkState::Idle);
        break;
    default:
        break;
    }
}

void ClientSession::setLinkState(LinkState state)
{
    if (state == m_linkState)
        return;
    m_linkState = state;
    Q_EMIT linkStateChanged(state);
}

void ClientSession::onLinkFailure(LinkFailure failure)
{
    if (failure == LinkFailure::Connect || failure == LinkFailure::Lookup)
        setLinkState(LinkState::Unreachable);
    if (failure == LinkFailure::Address)
        showError(langText(Messages::Msg44).arg(m_state.CurrentServerIP.size()));
    else
        showMessage(messageFor(failure));
    Q_EMIT linkFailed(failure);
}

// Per server frame: the requests it may answer and what handles it. A frame
// that answers none of them is the server talking out of turn.
struct ClientSession::AnswerRoute {
    char type;
    std::array<char, 3> requests; // '\0' past the last
    void (ClientSession::*handle)(const ServerFrame &);

    bool answers(char request) const
    {
        return request != '\0' &&
               std::find(requests.begin(), requests.end(), request) != requests.end();
    }
};

const ClientSession::AnswerRoute *ClientSession::routeFor(char type)
{
    namespace T = FrameType;
    // The follow-up S asks whether the lists are current: a notice or the lists themselves.
    static constexpr std::array<AnswerRoute, 7> routes{{
        {T::ListVersionNotice, {T::Page, T::FollowUp}, &ClientSession::onNotice},
        {T::TransmissionResult, {T::Page}, &ClientSession::onTransmissionResult},
        {T::Lists, {T::ListRequest, T::FollowUp}, &ClientSession::onLists},
        {T::Canned, {T::CannedRequest}, &ClientSession::onCanned},
        {T::Report, {T::ReportQuery}, &ClientSession::onReport},
        {T::RegistrationResult, {T::Registration}, &ClientSession::onRegistration},
        {T::CloseGrant, {T::OffLine}, &ClientSession::onCloseGrant},
    }};
    const auto route = std::find_if(routes.begin(), routes.end(),
                                    [type](const AnswerRoute &r) { return r.type == type; });
    return route == routes.end() ? nullptr : &*route;
}

void ClientSession::onFrame(const ServerFrame &frame)
{
    const char request = m_link->requestType();
    const AnswerRoute *route = routeFor(frame.type);
    if (!route || !route->answers(request)) {
        qCDebug(lcSession) << "ignored: frame" << QLatin1Char(frame.type)
                           << "does not answer request" << QLatin1Char(request);
        return; // not ours to answer: the connection stays as it is
    }
    try {
        (this->*route->handle)(frame);
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
}

void ClientSession::onNotice(const ServerFrame &frame)
{
    const char status = byteChar(frame.bytes, Parser::NoticeStatusOffset);
    const bool outOfDate =
        status == FrameType::NoticeListsChanged || status == FrameType::NoticeListsRequested;
    Q_EMIT pageAnswered(outOfDate ? PageAnswer::ListsOutOfDate : PageAnswer::Accepted);
    if (status == FrameType::NoticeListsChanged) {
        closeConnection();
        Q_EMIT compositionCleared(true);
        m_queue.append(Item{u"Item1"_s, 123, m_clock.tickCount(),
                            [this](const QString &text) { SendFollowUpFrame(text); }});
        m_state.StatusKind = StatusKind::Notice;
        Q_EMIT statusNotice(langText(Messages::Msg05));
    } else if (status == FrameType::NoticeListsRequested) {
        m_state.ListUpdateMode = ListUpdateMode::Server;
        sendChained(FrameType::ListRequest);
    }
}

void ClientSession::onLists(const ServerFrame &frame)
{
    closeConnection();
    Q_EMIT compositionCleared(false);
    const Parser::ListsFrame lists = Parser::parseLists(frame.bytes);
    if (lists.malformed)
        return;
    // The lists go in now and C asks for the canned texts with the version
    // they came with; that version is stored only with those texts, so it
    // still means the whole set is there. Stored now, or later while another
    // program holds the file locked: then C goes only if nothing else has
    // been sent meanwhile, as it would drop that request's connection.
    const std::uint64_t sentBefore = m_requestsSent;
    m_storeRetry->run(
        [this, lists, sentBefore] {
            m_pendingVersion.reset();
            m_store->replaceLists(lists.recipients, lists.groups);
            m_pendingVersion = lists.version;
            if (m_requestsSent == sentBefore)
                sendChained(FrameType::CannedRequest, lists.version);
        },
        [this](const QString &text) { failListsStorage(text); });
}

void ClientSession::onCanned(const ServerFrame &frame)
{
    closeConnection();
    const Parser::CannedFrame canned = Parser::parseCanned(frame.bytes);
    if (canned.malformed)
        return;
    const std::optional<QString> version = std::exchange(m_pendingVersion, std::nullopt);
    // Stored now, or later while another program holds the file locked.
    m_storeRetry->run([this, version, texts = canned.texts,
                       mode = m_state.ListUpdateMode] { storeCanned(version, texts, mode); },
                      [this](const QString &text) { failListsStorage(text); });
}

void ClientSession::failListsStorage(const QString &text)
{
    showError(text);
    Q_EMIT listsNotStored(text);
}

void ClientSession::storeCanned(const std::optional<QString> &version, const QStringList &texts,
                                ListUpdateMode mode)
{
    if (version)
        m_store->completeListSet(texts, *version);
    else
        m_store->replaceCanned(texts);
    if (version)
        Q_EMIT listVersionChanged(versionLabel(*version));
    Q_EMIT listsStored();
    Q_EMIT listsChanged();
    if (mode == ListUpdateMode::Operator)
        showMessage(Messages::Msg03);
    else if (mode == ListUpdateMode::Server)
        showMessage(Messages::Msg04);
}

void ClientSession::onReport(const ServerFrame &frame)
{
    m_reportAwaited = false;
    const std::uint8_t code = Parser::byteAt(frame.bytes, Parser::PartCodeOffset).value_or(0);
    if (code == 0) {
        m_reportOpen = false;
        m_store->clearReport();
        closeConnection();
        endReport(ReportEnd::Empty);
        return;
    }
    // The reader knows the part's layout from where it cut it; the rows go
    // to the store as they lie in the frame: no copy of their texts.
    const bool last = frame.isLastPart();
    const Parser::ReportPart part = Parser::parseReportPart(
        frame.bytes, last ? Parser::ReportLayout::Last : Parser::ReportLayout::Full,
        Parser::Keep::Views);
    storeReportPart(code, part.fields, last);
}

void ClientSession::storeReportPart(std::uint8_t code, const QList<ReportFields> &records,
                                    bool last)
{
    if (code == 1 && m_reportOpen) {
        // A first part inside an answer would restart it for ever: the
        // answer ends there, malformed, and keeps what came.
        m_reportOpen = false;
        closeConnection();
        m_store->finishReport();
        showStatusFailure(langText(Messages::Msg40).arg(m_reportRows));
        endReport(ReportEnd::Malformed);
        return;
    }
    if (code == 1 || !m_reportOpen) {
        m_reportRows = 0;
        m_reportCut = false;
    }
    const qsizetype room = m_options.reportRowLimit - m_reportRows;
    const QList<ReportFields> kept = records.size() > room ? records.first(room) : records;
    m_reportOpen = true;
    try {
        if (code == 1)
            m_store->startWireReport(kept);
        else
            m_store->appendWireReport(kept);
    } catch (const DatabaseError &) {
        m_reportOpen = false;
        closeConnection();
        throw;
    }
    m_reportRows += kept.size();
    Q_EMIT reportProgress(m_reportRows);
    if (kept.size() < records.size()) {
        qCDebug(lcSession) << "report cut at" << m_reportRows << "rows";
        m_reportCut = true;
        closeConnection(); // keeps what came and says where it was cut
    } else if (last) {
        m_reportOpen = false;
        closeConnection();
        m_store->finishReport();
        endReport(m_reportRows == 0 ? ReportEnd::Empty : ReportEnd::Done);
    }
}

void ClientSession::onCloseGrant(const ServerFrame &frame)
{
    if (byteChar(frame.bytes, Parser::ResultOffset) != FrameType::Granted || !m_closePending)
        return;
    closeConnection();
    m_state.CloseAllowed = true;
    Q_EMIT closeGranted();
}

void ClientSession::onRegistration(const ServerFrame &frame)
{
    const char result = byteChar(frame.bytes, Parser::ResultOffset);
    switch (result) {
    case FrameType::RegistrationAccepted: {
        closeConnection();
        // A port that is not a number is stored as 0, which sends nothing later.
        m_store->replaceRegistration(m_registrationSource ? m_registrationSource()
                                                          : Registration{});
        showMessage(Messages::Msg06);
        Q_EMIT registrationAccepted();
        m_state.CloseAllowed = false;
        sendChained(FrameType::ListRequest);
        break;
    }
    case FrameType::RegistrationRefused:
        closeConnection();
        showMessage(Messages::Msg07);
        Q_EMIT registrationRefused(result);
        break;
    case FrameType::RegistrationFull:
        closeConnection();
        showMessage(Messages::Msg08);
        Q_EMIT registrationRefused(result);
        break;
    default:
        break;
    }
}

void ClientSession::onTransmissionResult(const ServerFrame &frame)
{
    const std::uint8_t failed = Parser::byteAt(frame.bytes, Parser::FailureCountOffset).value_or(0);
    if (failed != 0)
        showStatusFailure(u" There are "_s + QString::number(failed) +
                          u" data transmission failed."_s);
    closeConnection();
    Q_EMIT transmissionReported(failed);
}

ClientIdentity ClientSession::identity() const
{
    return {m_state.CurrentServerIP, m_state.CurrentServerPort, m_state.CurrentClientID};
}

std::optional<Registration> ClientSession::storedRegistration()
{
    return readStored<std::optional<Registration>>([this] { return m_store->readRegistration(); });
}

QList<ListEntry> ClientSession::entries(const QStringList &names, bool groups)
{
    QList<ListEntry> found;
    found.reserve(names.size());
    for (const QString &name : names) {
        const std::optional<QString> serial =
            groups ? m_store->groupSerial(name) : m_store->recipientSerial(name);
        found.append({serial.value_or(QString()), name});
    }
    return found;
}

QList<ListEntry> ClientSession::recipientEntries()
{
    return readStored<QList<ListEntry>>(
        [this] { return entries(m_store->recipientNames(), false); });
}

QList<ListEntry> ClientSession::groupEntries()
{
    return readStored<QList<ListEntry>>([this] { return entries(m_store->groupNames(), true); });
}

QStringList ClientSession::cannedTexts()
{
    return readStored<QStringList>([this] { return m_store->cannedTexts(); });
}

QString ClientSession::listVersion()
{
    return readStored<QString>([this] { return m_store->listVersion(); });
}

PageSender::Outcome ClientSession::sendPage(const PageDraft &draft)
{
    const QByteArrayView clientIdField(m_state.ClientIDBytes.data(), m_state.ClientIDBytes.size());
    return m_pageSender->send(draft, m_store.get(), {m_state.FromWord, clientIdField});
}

bool ClientSession::registerClient(const RegistrationFields &fields, bool isNew)
{
    return m_registrationFlow->btnRegister(fields, isNew);
}

void ClientSession::updateLists()
{
    m_registrationFlow->btnRecptClick();
}

void ClientSession::fetchLists()
{
    if (!isStarted())
        return;
    m_state.ListUpdateMode = ListUpdateMode::Nobody;
    try {
        SendRequest(FrameType::ListRequest);
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
}

bool ClientSession::queryReport(const QDateTime &from, const QDateTime &to)
{
    return m_reportBrowser->query(from, to, m_state.ClientIDBytes);
}

void ClientSession::showStatusNotice(const QString &text)
{
    m_state.StatusKind = StatusKind::Notice;
    Q_EMIT statusNotice(text);
}

std::optional<int> ClientSession::reportRows()
{
    if (!isStarted())
        return std::nullopt;
    try {
        ReportRows &rows = m_store->adoQReport();
        if (!rows.isOpen())
            rows.openAll();
        return rows.recordCount();
    } catch (const DatabaseError &error) {
        showError(error.text());
        return std::nullopt;
    }
}

std::optional<QByteArray> ClientSession::reportCsv(int first, int count)
{
    if (!isStarted() || !m_store->adoQReport().isOpen())
        return std::nullopt;
    QByteArray csv;
    QBuffer device(&csv);
    device.open(QIODevice::WriteOnly);
    ReportCsvWriter writer(device);
    try {
        if ((first == 0 && !writer.writeHeader()) ||
            !writer.writeRows(m_store->adoQReport(), first, count)) {
            showError(writer.errorString());
            return std::nullopt;
        }
    } catch (const DatabaseError &error) {
        showError(error.text());
        return std::nullopt;
    }
    return csv;
}

QString ClientSession::currentLanguage() const
{
    return m_state.CurrentLanguage;
}

const Language *ClientSession::startupLanguage() const
{
    return LanguageSwitch::startupLanguage(m_state);
}

void ClientSession::selectLanguage(const Language &language, LanguageView &view)
{
    if (m_langFile)
        LanguageSwitch::select(m_state, *m_langFile, language, view);
}

UiTextEditor ClientSession::textEditor(LanguageView &view)
{
    return UiTextEditor(m_state, *m_langFile, m_state.WorkingDirectory, view);
}

QObject *ClientSession::socketObject() const
{
    return m_link ? m_link->ClientSocket() : nullptr;
}

ScriptPageDraft ClientSession::scriptPage(const ScriptPageRequest &request)
{
    const auto stored = [this](bool groups) {
        QStringList names;
        for (const ListEntry &entry : groups ? groupEntries() : recipientEntries())
            names.append(entry.name);
        return names;
    };
    return ScriptPage::draft(request, stored, identity().clientId,
                             static_cast<const Notifier &>(*this));
}

int ClientSession::listStoreRetryMs()
{
    // Each attempt waits for the lock itself before the pause to the next.
    return StoreRetry::Attempts * (StoreRetry::DelayMs + DatabaseConnection::BusyTimeoutMs);
}

QString ClientSession::directoryText(const QString &directory, const Message &message)
{
    const LangFile file(QDir(directory).filePath(LangFile::FileName));
    const QString language = file.ReadLangValue(u"Setting"_s, u"Language"_s, u"English"_s);
    return file.ReadLangText(language, message.keyString(), message.defaultString());
}

ClientSession::SignalBytes ClientSession::signalBytes()
{
    return {FrameType::ListRequest, FrameType::CannedRequest, FrameType::Page,
            FrameType::Registration, FrameType::RegistrationFull};
}
