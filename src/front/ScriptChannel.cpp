#include "front/ScriptChannel.h"

#include "base/PrivateFiles.h"
#include "front/ScriptJobFactory.h"
#include "front/StandaloneRun.h"
#include "lang/Messages.h"
#include "session/ClientSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcScripts, "quorvel.session.scripts", QtWarningMsg)

namespace {

// A request is one short line; anything longer is not one of ours.
constexpr qint64 RequestLimit = 64 * 1024;
constexpr int ConnectMs = 1000;
// How long a script has to take the turn it was offered.
constexpr int TurnAnswerMs = 5000;
const QByteArray TurnOffered = QByteArrayLiteral("turn");
const QByteArray TurnTaken = QByteArrayLiteral("go");
// A slice of a report's CSV before the result: "csv LENGTH", a line end, LENGTH bytes.
const QByteArray SliceMark = QByteArrayLiteral("csv ");
// Far more than a slice of rows the window sends.
constexpr qint64 SliceLimit = 64 * 1024 * 1024;

} // namespace

ScriptChannel::ScriptChannel(ClientSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ScriptChannel::onConnection);
    connect(&session, &ClientSession::started, this,
            [this] { listen(m_session.workingDirectory()); });
}

ScriptChannel::~ScriptChannel()
{
    m_server->close();
}

QString ScriptChannel::socketPath(const QString &directory)
{
    return QDir(directory).absoluteFilePath(SocketName);
}

bool ScriptChannel::listen(const QString &directory)
{
    const QString path = socketPath(directory);
    // The directory lock is ours: a socket left there belongs to a client that died.
    QLocalServer::removeServer(path);
    if (m_server->listen(path)) {
        // Whatever the umask: the socket is the operator's alone, as the other files.
        PrivateFiles::makeFilePrivate(path);
        return true;
    }
    qCDebug(lcScripts) << "no script channel at" << path << ":" << m_server->errorString();
    return false;
}

void ScriptChannel::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
    }
}

void ScriptChannel::onReadable(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > RequestLimit)
            socket->abort();
        return;
    }
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const std::optional<ScriptRequest> request = ScriptRequest::fromJson(socket->readLine());
    if (!request) {
        socket->abort();
        return;
    }
    m_waiting.append({socket, *request});
    runNext();
}

void ScriptChannel::runNext()
{
    while (!m_busy && !m_waiting.isEmpty()) {
        const Waiting next = m_waiting.takeFirst();
        if (!next.socket || next.socket->state() != QLocalSocket::ConnectedState)
            continue; // the script gave up while in line
        m_busy = true;
        offerTurn(next.socket, next.request);
    }
}

void ScriptChannel::offerTurn(QLocalSocket *socket, const ScriptRequest &request)
{
    // The script says "go" only if it still waits; then it waits for the result.
    auto *answered = new QTimer(socket);
    answered->setSingleShot(true);
    const auto reply = [this, socket, request, answered] {
        if (!socket->canReadLine())
            return;
        disconnect(socket, nullptr, this, nullptr);
        answered->stop();
        if (socket->readLine().trimmed() == TurnTaken)
            runJob(socket, request);
        else
            done();
    };
    connect(socket, &QLocalSocket::readyRead, this, reply);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, answered] {
        disconnect(socket, nullptr, this, nullptr);
        answered->stop();
        done();
    });
    connect(answered, &QTimer::timeout, this, [this, socket] {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        done();
    });
    answered->start(TurnAnswerMs);
    socket->write(TurnOffered + '\n');
    reply();
}

void ScriptChannel::runJob(QLocalSocket *socket, const ScriptRequest &request)
{
    const QPointer<QLocalSocket> answerTo(socket);
    // A report's CSV goes out as it is read, ahead of the result line.
    const auto writeSlice = [answerTo](const QByteArray &slice) {
        return answerTo && answerTo->state() == QLocalSocket::ConnectedState &&
               answerTo->write(SliceMark + QByteArray::number(slice.size()) + '\n') > 0 &&
               answerTo->write(slice) == slice.size();
    };
    ScriptJob *job = ScriptJobFactory::create(m_session, request, ScriptJob::Host::Window, this,
                                              {socket, writeSlice});
    connect(job, &ScriptJob::finished, this, [this, job, answerTo](const ScriptResult &result) {
        job->deleteLater();
        if (answerTo) {
            answerTo->write(result.toJson() + '\n');
            answerTo->disconnectFromServer();
        }
        done();
    });
    job->start();
}

void ScriptChannel::done()
{
    m_busy = false;
    // Not from inside the socket's own signal.
    QMetaObject::invokeMethod(this, &ScriptChannel::runNext, Qt::QueuedConnection);
}

namespace {

// Waits for more bytes from `socket` until `deadline`; false when none can come in time.
bool moreMayCome(QLocalSocket &socket, const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired())
        return false;
    return socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) ||
           socket.bytesAvailable() > 0 || socket.state() == QLocalSocket::ConnectedState;
}

// The next line from `socket` within `deadline`, without its line end; nothing when none came.
std::optional<QByteArray> lineWithin(QLocalSocket &socket, const QDeadlineTimer &deadline)
{
    QByteArray line;
    while (!line.endsWith('\n')) {
        if (socket.canReadLine()) {
            line += socket.readLine();
            continue;
        }
        if (!moreMayCome(socket, deadline))
            return std::nullopt;
    }
    return line.trimmed();
}

// The user of the process at the other end of `socket`, as the kernel
// recorded it when that process listened; nothing when it cannot be told.
std::optional<uid_t> peerUser(const QLocalSocket &socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                   &size) != 0 ||
        size != sizeof peer)
        return std::nullopt;
    return peer.uid;
}

QString userName(uid_t uid)
{
    if (const passwd *entry = getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

// Exactly `size` bytes from `socket` within `deadline`; nothing when they did not come.
std::optional<QByteArray> bytesWithin(QLocalSocket &socket, qint64 size,
                                      const QDeadlineTimer &deadline)
{
    QByteArray bytes;
    while (bytes.size() < size) {
        if (socket.bytesAvailable() > 0) {
            bytes += socket.read(size - bytes.size());
            continue;
        }
        if (!moreMayCome(socket, deadline))
            return std::nullopt;
    }
    return bytes;
}

ScriptResult notAnswered()
{
    ScriptResult silent;
    silent.status = ScriptResult::Unusable;
    return silent;
}

} // namespace

std::optional<ScriptResult> ScriptChannel::ask(const QString &directory,
                                               const ScriptRequest &request, int turnMs,
                                               int answerMs, QIODevice *output)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(directory));
    if (!socket.waitForConnected(ConnectMs))
        return std::nullopt;
    // Whoever could put a listener there must not get the page: only a
    // process of this user is our client.
    if (const std::optional<uid_t> peer = peerUser(socket); peer != geteuid()) {
        socket.abort();
        ScriptResult refused;
        refused.status = ScriptResult::Unusable;
        refused.error = StandaloneRun::text(directory, Messages::Page26)
                            .arg(QDir::toNativeSeparators(socketPath(directory)),
                                 peer ? userName(*peer) : QStringLiteral("?"));
        return refused;
    }
    socket.write(request.toJson() + '\n');
    const std::optional<QByteArray> turn = lineWithin(socket, QDeadlineTimer(turnMs));
    if (turn != TurnOffered) {
        // Nothing ran: leaving the line now cannot page twice.
        socket.abort();
        return notAnswered();
    }
    socket.write(TurnTaken + '\n');
    socket.flush();
    QByteArray streamed;
    for (;;) {
        // Each slice shows the client at work: the wait starts again.
        const QDeadlineTimer deadline(answerMs);
        const std::optional<QByteArray> answer = lineWithin(socket, deadline);
        if (answer && answer->startsWith(SliceMark)) {
            bool number = false;
            const qint64 size = answer->mid(SliceMark.size()).toLongLong(&number);
            const std::optional<QByteArray> slice = number && size >= 0 && size <= SliceLimit
                                                        ? bytesWithin(socket, size, deadline)
                                                        : std::nullopt;
            if (!slice)
                return notAnswered();
            if (!output)
                streamed += *slice;
            else if (output->write(*slice) != slice->size())
                return notAnswered(); // nobody reads what would follow
            continue;
        }
        std::optional<ScriptResult> result =
            answer ? ScriptResult::fromJson(*answer) : std::nullopt;
        if (!result)
            return notAnswered();
        result->output.prepend(streamed);
        return result;
    }
}
