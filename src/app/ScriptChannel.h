#pragma once

#include "app/ScriptRequest.h"
#include "app/ScriptResult.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class ClientSession;
class QLocalServer;
class QLocalSocket;

// How scripts reach a client that runs in a data directory: a local socket
// beside Client.mdb that only the directory's owner may open. Each
// connection carries one request as a line of JSON and gets its result the
// same way; requests run one after another, each as a job of the session,
// as if the operator had sent them.
class ScriptChannel final : public QObject {
    Q_OBJECT

public:
    static inline const QString SocketName = QStringLiteral("Client.mdb.sock");

    explicit ScriptChannel(ClientSession &session, QObject *parent = nullptr);
    ~ScriptChannel() override;

    // False when the socket cannot be made; the client then works without it.
    bool listen(const QString &directory);

    static QString socketPath(const QString &directory);

    // The script's side. Nothing when no client listens in the directory;
    // a result with the status Unusable when one listens but does not answer
    // within `answerMs`.
    static std::optional<ScriptResult> ask(const QString &directory, const ScriptRequest &request,
                                           int answerMs);

private:
    void onConnection();
    void onReadable(QLocalSocket *socket);
    void runNext();

    ClientSession &m_session;
    QLocalServer *m_server;
    QList<QPointer<QLocalSocket>> m_waiting;
    bool m_busy = false;
};
