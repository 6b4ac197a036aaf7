// Runs the client's session without windows in a working directory and asks
// the server for one thing: the report of January 2014 or the lists. Exits
// once the answer is stored. On standard output it says, with the
// milliseconds since it started, when the answer's first frame arrived
// ("first <ms>") and when the answer was stored ("stored <ms>"), so the kill
// test can aim its SIGKILL inside that span and show that Client.mdb is never
// left half-written.
#include "SessionProbe.h"
#include "base/Clock.h"
#include "front/StderrMessenger.h"
#include "link/ServerLink.h"
#include "report/ReportQuery.h"
#include "session/ClientSession.h"
#include "store/ClientStore.h"
#include "wire/FrameType.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

QElapsedTimer sinceStart;

void announce(const char *event)
{
    std::printf("%s %lld\n", event, static_cast<long long>(sinceStart.elapsed()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    sinceStart.start();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Drives the client's session for tests."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("dir"), QStringLiteral("Working directory."));
    parser.addPositionalArgument(QStringLiteral("port"),
                                 QStringLiteral("Server port on 127.0.0.1."));
    parser.addPositionalArgument(QStringLiteral("what"), QStringLiteral("report or lists"));
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 3)
        parser.showHelp(2);

    StderrMessenger messenger;
    SystemClock clock;
    ClientSession session(messenger, clock, {.discoveryPort = 0});
    if (!session.start(arguments[0]))
        return 1;
    ClientState &state = SessionProbe::state(session);
    state.CurrentServerIP = QStringLiteral("127.0.0.1");
    state.CurrentServerPort = arguments[1];
    state.CurrentClientID = QStringLiteral("DESK01");
    state.setClientIdBytes(state.CurrentClientID);

    // After the session's own handler: the frame has been taken in.
    bool firstSeen = false;
    QObject::connect(SessionProbe::link(session), &ServerLink::frameReceived, &app, [&firstSeen] {
        if (!std::exchange(firstSeen, true))
            announce("first");
    });
    if (arguments[2] == u"report") {
        ReportQuery::buildReportQuery(state, state.ClientIDBytes, QDate(2014, 1, 1),
                                      QDate(2014, 1, 31));
        SessionProbe::sendBuiltFrame(session);
        // Sending dropped the idle connection; the next drop ends the answer.
        QObject::connect(
            SessionProbe::link(session), &ServerLink::connectionDropped, &app,
            [] {
                announce("stored");
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    } else {
        QObject::connect(
            &session, &ClientSession::listsChanged, &app,
            [] {
                announce("stored");
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        SessionProbe::sendRequest(session, FrameType::ListRequest);
    }
    QObject::connect(SessionProbe::link(session), &ServerLink::failed, &app,
                     [] { QCoreApplication::exit(1); });
    QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}
