/*
 * Holds the session's collaborators and wires them together. start checks and locks the working
 * directory, opens the store, and creates the server link, the worker and the language file.
 * Outgoing requests are built into the shared state's send buffer and go out through sendFrame,
 * which counts them, records the open request and announces it. Requests chained from server
 * answers first pass a rate limiter, and during a scripted exchange an operator frame waits in
 * heldFrame until the open request ends. Link signals come back here to track LinkState, report
 * failures in the current language, end the open request and let ReportIngest close a report.
 */
#include "session/SessionParts.h"

#include "base/Clock.h"
#include "base/Messenger.h"
#include "base/PrivateFiles.h"
#include "discovery/DiscoveryResponder.h"
#include "lang/LangFile.h"
#include "lang/Languages.h"
#include "lang/UiTextEditor.h"
#include "link/Item.h"
#include "link/ServerLink.h"
#include "link/TQueryThread.h"
#include "registration/RegistrationFlow.h"
#include "report/ReportBrowser.h"
#include "session/ClientSession.h"
#include "session/ReportIngest.h"
#include "session/ServerAnswers.h"
#include "session/StoreRetry.h"
#include "store/ClientStore.h"
#include "wire/FrameFormat.h"
#include "wire/FrameType.h"
#include "wire/ServerFrameReader.h"
#include "wire/StandardFrames.h"

#include <QDir>
#include <QLockFile>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSession, "quorvel.session", QtWarningMsg)

namespace {

// Maps each link failure to its message; General, and any value the switch does not list, falls
// back to Msg09.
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

// The session's word for a client frame's type.
RequestKind requestKind(char type)
{
    namespace T = FrameType;
    // Any type not listed here, the follow-up S included, is reported as FollowUp.
    switch (type) {
    case T::Page:
        return RequestKind::Page;
    case T::Registration:
        return RequestKind::Registration;
    case T::ListRequest:
        return RequestKind::ListRequest;
    case T::CannedRequest:
        return RequestKind::CannedRequest;
    case T::ReportQuery:
        return RequestKind::ReportQuery;
    case T::OffLine:
        return RequestKind::OffLine;
    default:
        return RequestKind::FollowUp;
    }
}

} // namespace

// Every part gets this object as its parent and shared context; the store, link, worker and
// language file stay empty until start.
SessionParts::SessionParts(ClientSession &owner, Messenger &messages, const Clock &clockSource,
                           const SessionOptions &chosen)
    : QObject(&owner)
    , session(owner)
    , messenger(messages)
    , clock(clockSource)
    , options(chosen)
    , discovery(new DiscoveryResponder(
          chosen.discoveryPort.value_or(DiscoveryResponder::DefaultPort), this))
    , pageSender(*this, *this)
    , registrationFlow(new RegistrationFlow(*this, *this, this))
    , reportBrowser(new ReportBrowser(*this, *this, this))
    , storeRetry(new StoreRetry(this))
    , reportIngest(new ReportIngest(*this, this))
    , answers(new ServerAnswers(*this, this))
{
    connectFlows();
}

SessionParts::~SessionParts()
{
    // The worker goes first: nothing it posts may reach a half-destroyed session.
    worker.reset();
    // The registration flow is deleted and its pointer nulled before the link goes; the other
    // parts are left to QObject's child cleanup.
    delete registrationFlow;
    registrationFlow = nullptr;
    link.reset();
}

void SessionParts::connectFlows()
{
    // Registration and report-browser signals are forwarded to the session; a wait that times out
    // also marks the status as a failure.
    connect(registrationFlow, &RegistrationFlow::waitChanged, this,
            &SessionParts::followRegistrationWait);
    connect(registrationFlow, &RegistrationFlow::waitTimedOut, this, [this](const QString &text) {
        statusIsWait = false;
        state.StatusKind = StatusKind::Failure;
        Q_EMIT session.registrationWaitTimedOut(text);
    });
    connect(registrationFlow, &RegistrationFlow::storedPortRejected, &session,
            &ClientSession::storedPortRejected);
    connect(reportBrowser, &ReportBrowser::exportStarted, &session,
            &ClientSession::reportExportStarted);
    connect(reportBrowser, &ReportBrowser::exportFinished, &session,
            &ClientSession::reportExportFinished);
    connect(reportBrowser, &ReportBrowser::exportFailed, &session,
            &ClientSession::reportExportFailed);
}

void SessionParts::followRegistrationWait(const QString &text)
{
    // A non-empty text marks the panel as holding the registration wait. Every other status setter
    // resets statusIsWait, which is how the check below spots a newer text.
    if (!text.isEmpty()) {
        statusIsWait = true;
        state.StatusKind = StatusKind::Notice;
    }
    Q_EMIT session.registrationWaitChanged(text);
    // The end of a wait clears only its own text, not a newer one.
    if (text.isEmpty() && statusIsWait)
        clearStatus();
}

// Returns false, leaving the state untouched, when the directory fails the trust check or is
// already locked. Past the lock, a store that fails to open is shown as a warning, but start still
// returns true.
bool SessionParts::start(const QString &workingDirectory)
{
    if (!lockDirectory(workingDirectory))
        return false;
    state.WorkingDirectory = workingDirectory;
    store = std::make_unique<ClientStore>(workingDirectory);
    makeLink();
    reportBrowser->attach(*store);
    worker = std::make_unique<TQueryThread>(
        queue, clock, options.expiryDelay.value_or(TQueryThread::DefaultExpiryDelay));
    langFile = std::make_unique<LangFile>(QDir(workingDirectory).filePath(LangFile::FileName));
    prepareLangFile();
    // English is the default when the file names no language.
    state.CurrentLanguage = langFile->readValue(u"Setting"_s, u"Language"_s, u"English"_s);
    // A session without windows pages with the stored language's word too.
    if (const Language *stored = Languages::find(state.CurrentLanguage))
        state.FromWord = stored->fromWord.toString();
    try {
        store->open();
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
    // Whatever the umask and whatever an older client left: the files are the operator's alone.
    PrivateFiles::makeFilesPrivate(workingDirectory);
    return true;
}

bool SessionParts::lockDirectory(const QString &workingDirectory)
{
    // Nothing is read or written in a directory others could turn against the operator.
    if (const QString problem = PrivateFiles::trustProblem(workingDirectory); !problem.isEmpty()) {
        showError(problem);
        return false;
    }
    // Two clients on one Client.mdb would block each other's writes and lose updates.
    auto lock =
        std::make_unique<QLockFile>(QDir(workingDirectory).filePath(ClientSession::LockFileName));
    // A zero stale time keeps a lock from being treated as stale just because of its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock()) {
        // Any lock error other than LockFailedError looks for a write problem in the directory;
        // Msg28 is shown when there is none, otherwise Msg43 names the directory and the problem.
        const QString shown = QDir::toNativeSeparators(workingDirectory);
        // Only a lock another client holds means another client.
        const QString problem = lock->error() == QLockFile::LockFailedError
                                    ? QString()
                                    : PrivateFiles::writeProblem(workingDirectory);
        showError(problem.isEmpty() ? langText(Messages::Msg28).arg(shown)
                                    : langText(Messages::Msg43).arg(shown, problem));
        return false;
    }
    // The lock is held until directoryLock is destroyed, which releases it.
    directoryLock = std::move(lock);
    return true;
}

void SessionParts::makeLink()
{
    // The link reads the server address from the shared state and sends from its send buffer; its
    // signals feed the answers and the link-state tracking here.
    link = std::make_unique<ServerLink>(state, state);
    connect(link.get(), &ServerLink::frameReceived, answers, &ServerAnswers::onFrame);
    connect(link.get(), &ServerLink::connectionDropped, this, &SessionParts::onConnectionDropped);
    connect(link.get(), &ServerLink::failed, this, &SessionParts::onLinkFailure);
    connect(link.get(), &ServerLink::frameTooLong, this, [this] {
        showStatusFailure(langText(Messages::Msg48).arg(ServerFrameReader::MaxHeldBytes));
    });
    connect(link->socket(), &QAbstractSocket::stateChanged, this, &SessionParts::onSocketState);
}

void SessionParts::prepareLangFile()
{
    // Leftover temporaries are removed and a backup is restored before anything reads the file;
    // each problem is shown but does not stop the start.
    langFile->removeStaleTemporaries();
    try {
        if (langFile->restoreFromBackup())
            showError(langText(Messages::Msg42).arg(langFile->path(), langFile->backupPath()));
    } catch (const LangFileError &error) {
        showError(error.text());
    }
    if (const QString problem = langFile->problem(); !problem.isEmpty())
        showError(langText(Messages::Msg41).arg(langFile->path(), problem));
}

QString SessionParts::langText(const Message &message) const
{
    // With no language file yet (before start), the default text is returned; otherwise the lookup
    // is given the default to fall back on.
    const QString defaultText = message.defaultString();
    return langFile ? langFile->readText(state.CurrentLanguage, message.keyString(), defaultText)
                    : defaultText;
}

void SessionParts::showMessage(const Message &message)
{
    showError(langText(message));
}

// When routedMessenger is set, it takes the warnings instead of the messenger given at
// construction.
void SessionParts::showError(const QString &text)
{
    (routedMessenger ? *routedMessenger : messenger).showWarning(state.ProductTitle, text);
}

void SessionParts::buildRequest(char type, const std::optional<QString> &listVersion)
{
    // The given version wins over the stored one; onLists passes the one just received, because
    // the store keeps it only once the canned texts have come.
    StandardFrames::buildRequest(state, state.CurrentClientID,
                                 listVersion ? *listVersion : store->listVersion(), type);
}

void SessionParts::sendRequest(char type)
{
    buildRequest(type);
    sendBuiltFrame();
}

void SessionParts::sendRegistrationFrame(char flag)
{
    StandardFrames::buildRegistration(state, state.CurrentClientID, store->listVersion(), flag);
    sendBuiltFrame();
}

void SessionParts::sendBuiltFrame()
{
    // An operator-sent frame resets the chain limiter, giving server-driven chains a fresh
    // allowance.
    chainLimiter.reset();
    // While a scripted exchange has a request open, the frame is set aside instead of cutting into
    // it; only one is held, and a later frame replaces it.
    if (scriptExchange && openRequest != 0) {
        heldFrame = QByteArray(state.SendBuffer.data(), state.SendLength);
        return;
    }
    sendFrame();
}

void SessionParts::scheduleHeldFrame()
{
    // After the handlers of the answer that ended the exchange, which may chain a request.
    if (heldFrame)
        QMetaObject::invokeMethod(this, &SessionParts::sendHeldFrame, Qt::QueuedConnection);
}

void SessionParts::sendHeldFrame()
{
    // Stops if there is no held frame or no link, or if another request opened meanwhile; in that
    // last case the frame stays held and is scheduled again at the next drop.
    if (!heldFrame || !link || (scriptExchange && openRequest != 0))
        return;
    const QByteArray frame = *std::exchange(heldFrame, std::nullopt);
    // The held copy goes back into the send buffer, which the link sends from.
    std::copy(frame.begin(), frame.end(), state.SendBuffer.begin());
    state.SendLength = static_cast<std::int32_t>(frame.size());
    sendFrame();
}

void SessionParts::sendFrame()
{
    const char type = state.SendBuffer[FrameFormat::TypeOffset];
    // Counted before the link tries, so requestsSent grows even when nothing goes out; onLists
    // only compares it to see whether anything was attempted since.
    ++requestsSent;
    link->sendFrame();
    // Without an address or a valid port the link sends nothing.
    if (link->requestType() == 0)
        return;
    // Set only for a frame that went out; onConnectionDropped uses it to announce the request's
    // end exactly once.
    openRequest = type;
    if (type == FrameType::ReportQuery)
        reportIngest->expectAnswer();
    Q_EMIT session.requestStarted(requestKind(type));
}

void SessionParts::sendFollowUp()
{
    // The follow-up is built from the ID bytes alone and passes the limiter without resetting it,
    // unlike an operator's request.
    if (!chainAllowed(FrameType::FollowUp))
        return;
    StandardFrames::buildFollowUpFrame(state, state.ClientIDBytes);
    sendFrame();
}

bool SessionParts::chainAllowed(char type)
{
    // The limiter judges by type and tick count; once it refuses, chains stay stopped until an
    // operator request resets it.
    if (chainLimiter.allow(type, clock.tickCount()))
        return true;
    qCDebug(lcSession) << "stopped: the server asked for" << QLatin1Char(type)
                       << "too often; waiting for the operator";
    showStatusFailure(langText(Messages::Msg24));
    return false;
}

void SessionParts::sendChained(char type, const std::optional<QString> &listVersion)
{
    // A refused chain also drops the connection, so the exchange that asked for it ends there.
    if (!chainAllowed(type)) {
        closeConnection();
        return;
    }
    buildRequest(type, listVersion);
    sendFrame();
}

// Every handler's closeConnection goes through here, so the link must exist, which start ensures.
void SessionParts::closeConnection()
{
    link->dropConnection();
}

void SessionParts::showStatusNotice(const QString &text)
{
    // Each status setter clears statusIsWait, so a registration wait that ends later will not
    // clear this text.
    statusIsWait = false;
    state.StatusKind = StatusKind::Notice;
    Q_EMIT session.statusNotice(text);
}

void SessionParts::clearStatus()
{
    statusIsWait = false;
    state.StatusKind = StatusKind::Nothing;
    Q_EMIT session.statusCleared();
}

void SessionParts::showStatusFailure(const QString &text)
{
    statusIsWait = false;
    state.StatusKind = StatusKind::Failure;
    Q_EMIT session.statusFailure(text);
}

void SessionParts::onConnectionDropped()
{
    // Only an open request gets requestEnded and lets a held frame go; ReportIngest is told of
    // every drop because it tracks its own state.
    if (const char ended = std::exchange(openRequest, '\0')) {
        Q_EMIT session.requestEnded(requestKind(ended));
        scheduleHeldFrame();
    }
    reportIngest->connectionDropped();
}

void SessionParts::onSocketState(QAbstractSocket::SocketState socketState)
{
    // Bound, closing and listening states leave LinkState unchanged.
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

void SessionParts::setLinkState(LinkState next)
{
    // The signal fires only on a real change, so repeated socket states do not repeat it.
    if (next == linkState)
        return;
    linkState = next;
    Q_EMIT session.linkStateChanged(next);
}

void SessionParts::onLinkFailure(LinkFailure failure)
{
    // Only connect and lookup failures mark the server Unreachable; that lasts until the socket's
    // next state change.
    if (failure == LinkFailure::Connect || failure == LinkFailure::Lookup)
        setLinkState(LinkState::Unreachable);
    if (failure == LinkFailure::Address)
        showError(langText(Messages::Msg44).arg(state.CurrentServerIP.size()));
    else
        showMessage(messageFor(failure));
    Q_EMIT session.linkFailed();
}

void SessionParts::setIdentity(const QString &serverIp, const QString &serverPort,
                               const QString &clientId)
{
    // The ID is kept both as text and as the fixed frame bytes that every frame carries.
    state.CurrentServerIP = serverIp;
    state.CurrentServerPort = serverPort;
    state.CurrentClientID = clientId;
    state.setClientIdBytes(clientId);
}

// Changes only the frame bytes; CurrentClientID keeps its old text.
void SessionParts::setClientIdField(const QString &clientId)
{
    state.setClientIdBytes(clientId);
}

Registration SessionParts::currentRegistration() const
{
    // A port that does not parse becomes 0.
    return {state.CurrentClientID, state.CurrentServerIP, state.port().value_or(0)};
}

void SessionParts::sendRegistration(bool isNew)
{
    sendRegistrationFrame(isNew ? FrameType::RegistrationNew : FrameType::RegistrationExisting);
}

void SessionParts::requestListsForOperator()
{
    // Marked as operator-asked so storeCanned shows Msg03; sent as an operator request, so it
    // resets the chain limiter.
    state.ListUpdateMode = ListUpdateMode::Operator;
    sendRequest(FrameType::ListRequest);
}

UiTextEditor SessionParts::textEditor(LanguageView *mainWindow)
{
    // The editor works on the shared state and the language file, so it needs start to have run.
    return UiTextEditor(state, *langFile, state.WorkingDirectory, mainWindow);
}

QList<ListEntry> SessionParts::storedEntries(bool groups)
{
    QList<ListEntry> found;
    // One entry per stored name, in the store's order; a name without a serial gets an empty one.
    for (const QString &name : groups ? store->groupNames() : store->recipientNames()) {
        const std::optional<QString> serial =
            groups ? store->groupSerial(name) : store->recipientSerial(name);
        found.append({serial.value_or(QString()), name});
    }
    return found;
}
