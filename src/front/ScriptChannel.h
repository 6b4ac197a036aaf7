#pragma once

#include "front/ScriptRequest.h"
#include "front/ScriptResult.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class ClientSession;
class QIODevice;
class QLocalServer;
class QLocalSocket;

// How scripts reach a client that runs in a data directory: a local socket
// beside Client.mdb that only the directory's owner may open, built beside
// the session and listening once the session has started in the directory. Each
// connection carries one request as a line of JSON and gets its result the
// same way (a report's CSV in slices ahead of it); requests run one after
// another, each as a job of the session, as if the operator had sent them.
//
// A request waits in line until the client says it is its turn; the script
// then says "go" and from then on waits for the result. A script that gave
// up while in line has sent nothing and its request never runs, so a
// script that tries again cannot page twice.
class ScriptChannel final : public QObject {
    Q_OBJECT

public:
    static inline const QString SocketName = QStringLiteral("Client.mdb.sock");

    // Listens when `session` has started; built before it starts.
    explicit ScriptChannel(ClientSession &session, QObject *parent = nullptr);
    ~ScriptChannel() override;

    // False when the socket cannot be made; the client then works without it.
    bool listen(const QString &directory);

    static QString socketPath(const QString &directory);

    // The script's side. Nothing when no client listens in the directory;
    // a result with the status Unusable and no text when one listens but
    // does not give the request its turn within `turnMs`, or its result
    // within `answerMs` after that (or after the last slice of a report).
    // A report's CSV comes in slices ahead of the result and goes to
    // `output` as it comes, or into the result's output without one.
    static std::optional<ScriptResult> ask(const QString &directory, const ScriptRequest &request,
                                           int turnMs, int answerMs, QIODevice *output = nullptr);

private:
    void onConnection();
    void onReadable(QLocalSocket *socket);
    void runNext();
    void offerTurn(QLocalSocket *socket, const ScriptRequest &request);
    void runJob(QLocalSocket *socket, const ScriptRequest &request);
    void done();

    struct Waiting {
        QPointer<QLocalSocket> socket;
        ScriptRequest request;
    };

    ClientSession &m_session;
    QLocalServer *m_server;
    QList<Waiting> m_waiting;
    bool m_busy = false;
};
