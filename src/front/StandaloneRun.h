#pragma once

#include "front/ScriptRequest.h"
#include "front/ScriptResult.h"

#include <QString>

#include <optional>

class QIODevice;
struct Message;
struct SessionOptions;

// A script's request where no client runs: a short session of its own in
// the data directory, as the window runs it. It waits for its turn behind
// other calls in the directory, takes the directory lock, signs on (frame
// R "0") and lets the lists come (P, C), carries out the request, asks the
// server to let it go (O, or the close wait) and makes the closing update
// of the report. A stored list is printed without the server, and a
// registration signs on with the new identity instead (R "1").
class StandaloneRun final {
public:
    // Beside Client.mdb: held by the call whose turn it is.
    static inline const QString TurnLockName = QStringLiteral("Client.mdb.turn");

    // A report's CSV goes to `output` as it is read, when one is given.
    StandaloneRun(const QString &directory, const ScriptRequest &request,
                  QIODevice *output = nullptr);

    // Runs to the end; `options` lets tests shorten the waits. Nothing when
    // a window holds the directory: the request is the window's to run.
    std::optional<ScriptResult> run();
    std::optional<ScriptResult> run(const SessionOptions &options);

    // A text of the directory's language file in its stored language, for
    // what is said before or without a session.
    static QString text(const QString &directory, const Message &message);

private:
    QString m_directory;
    ScriptRequest m_request;
    QIODevice *m_output;
};
