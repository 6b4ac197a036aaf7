/*
 * Serves script requests over a per-user local socket in the data directory and offers the
 * script's side of the exchange. Each connection's first line is parsed into a ScriptRequest and
 * queued. runNext runs one ScriptJob at a time, guarded by m_busy, and writes its result back as a
 * line before disconnecting. ask() connects, writes a line and collects the answer until a newline
 * or its deadline.
 */
#include "app/ScriptChannel.h"

#include "app/ClientSession.h"
#include "app/ScriptJob.h"
#include "lang/Messages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScripts, "quorvel.session.scripts", QtWarningMsg)

namespace {

// A request is one short line; anything longer is not one of ours.
constexpr qint64 RequestLimit = 64 * 1024;
constexpr int ConnectMs = 1000;

} // namespace

ScriptChannel::ScriptChannel(ClientSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_server(new QLocalServer(this))
{
    // UserAccessOption restricts the socket file so that only the current user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ScriptChannel::onConnection);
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
    if (m_server->listen(path))
        return true;
    qCDebug(lcScripts) << "no script channel at" << path << ":" << m_server->errorString();
    return false;
}

void ScriptChannel::onConnection()
{
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A socket deletes itself on disconnect; the QPointer queued for it then turns null and
        // runNext skips it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
    }
}

void ScriptChannel::onReadable(QLocalSocket *socket)
{
    // The request is read only once a whole line is there; 65 537 bytes without a newline exceed
    // the 64 KiB limit and drop the connection.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > RequestLimit)
            socket->abort();
        return;
    }
    // Only the first line counts: later data on this connection is no longer read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    m_waiting.append(socket);
    runNext();
}

void ScriptChannel::runNext()
{
    while (!m_busy && !m_waiting.isEmpty()) {
        const QPointer<QLocalSocket> socket = m_waiting.takeFirst();
        if (!socket)
            continue;
        const std::optional<ScriptRequest> request = ScriptRequest::fromJson(socket->readLine());
        if (!request) {
            socket->abort();
            continue;
        }
        m_busy = true;
        auto *job = new ScriptJob(m_session, *request, ScriptJob::Host::Window, this);
        // The socket is held as a QPointer because the client may have gone before the job ends.
        connect(job, &ScriptJob::finished, this, [this, job, socket](const ScriptResult &result) {
            job->deleteLater();
            if (socket) {
                socket->write(result.toJson() + '\n');
                socket->disconnectFromServer();
            }
            // Clearing m_busy and calling runNext again picks up the requests that queued while
            // this one ran.
            m_busy = false;
            runNext();
        });
        job->start();
    }
}

std::optional<ScriptResult> ScriptChannel::ask(const QString &directory,
                                               const ScriptRequest &request, int answerMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(directory));
    // No listener answering within ConnectMs (1000 ms) means no client works in the directory:
    // nothing is returned.
    if (!socket.waitForConnected(ConnectMs))
        return std::nullopt;
    socket.write(request.toJson() + '\n');
    // One deadline covers the whole answer, however many reads it takes; with answerMs 5000 each
    // wait gets only what remains of those 5 s.
    const QDeadlineTimer deadline(answerMs);
    QByteArray answer;
    while (!answer.endsWith('\n') && !deadline.hasExpired()) {
        if (socket.bytesAvailable() > 0 ||
            socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            answer += socket.readAll();
        else if (socket.state() != QLocalSocket::ConnectedState)
            break;
    }
    // trimmed() drops the closing newline before parsing.
    if (const std::optional<ScriptResult> result = ScriptResult::fromJson(answer.trimmed()))
        return result;
    // An unparsable or partial answer, or none by the deadline, still gives a result, marked
    // Unusable.
    ScriptResult silent;
    silent.status = ScriptResult::Unusable;
    return silent;
}
