// A delivery report of 100 000 records sent by the simulated server over
// loopback in parts of 40, timed from frame H written to the last row shown
// by the grid's model (read back from the store through the model, as the
// grid reads it); against the store-only baseline, a plain prepared INSERT of
// the same rows through SQLite's C API. The simulator's answer is timed on
// its own in each round, and the client's share is what is left of the round.
#include "AlternatingRounds.h"
#include "BenchData.h"
#include "ClientFrameReader.h"
#include "ServerLogic.h"
#include "SessionProbe.h"
#include "SimulatedServer.h"
#include "Spread.h"
#include "base/Clock.h"
#include "front/StderrMessenger.h"
#include "link/ServerLink.h"
#include "report/ReportQuery.h"
#include "report/ReportTableModel.h"
#include "session/ClientSession.h"
#include "store/ClientStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchData;

namespace {

double ingestOverLoopback(const QString &dir, const QList<ReportRecord> &records)
{
    // The simulator answers in this process and thread: its building of the
    // parts is part of the figure, so the client's share is smaller than shown.
    SimulatedServer server;
    server.state().report = records;
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return -1;
    }
    const quint16 port = server.serverPort();

    StderrMessenger messenger;
    SystemClock clock;
    ClientSession session(messenger, clock, {.discoveryPort = 0});
    session.start(dir);
    ClientStore &store = SessionProbe::store(session);
    ServerLink &link = *SessionProbe::link(session);
    ClientState &state = SessionProbe::state(session);
    state.CurrentServerIP = QStringLiteral("127.0.0.1");
    state.CurrentServerPort = QString::number(port);
    state.CurrentClientID = QStringLiteral("DESK01");
    state.setClientIdBytes(state.CurrentClientID);

    // The grid's model, following the report as it is stored.
    ReportTableModel model(store.adoQReport());
    const int lastRow = static_cast<int>(records.size()) - 1;
    const QString lastRecipient = records.constLast().recipient;
    const auto lastRowShown = [&] {
        return model.rowCount() == records.size() &&
               model.index(lastRow, 1).data().toString() == lastRecipient;
    };

    ReportQuery::buildReportQuery(state, state.ClientIDBytes, QDate(2014, 1, 1),
                                  QDate(2014, 3, 31));
    QElapsedTimer timer;
    timer.start();
    link.sendFrame();
    // Done when the model shows the last row and the answer's connection is closed.
    while ((model.rowCount() < records.size() || link.isConnectionOpen()) &&
           timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const bool shown = lastRowShown();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!shown)
        std::fprintf(stderr, "the model shows %d rows, expected %lld\n", model.rowCount(),
                     static_cast<long long>(records.size()));
    return seconds;
}

// Seconds the simulator takes to answer the query (selecting the rows,
// building the parts): inside the loopback figure, as it answers in this
// process and thread.
double simulatorAnswer(const QList<ReportRecord> &records)
{
    ClientState query;
    query.setClientIdBytes(QStringLiteral("DESK01"));
    ReportQuery::buildReportQuery(query, query.ClientIDBytes, QDate(2014, 1, 1),
                                  QDate(2014, 3, 31));
    SimulatorState serverState;
    serverState.report = records;
    const ClientFrame frame =
        ClientFrameReader::parse(QByteArrayView(query.SendBuffer.data(), query.SendLength));
    QElapsedTimer answering;
    answering.start();
    const auto reply = ServerLogic::answer(serverState, frame, QDateTime::currentDateTime());
    const double seconds = answering.nsecsElapsed() / 1e9;
    if (reply.frames.isEmpty())
        qFatal("the simulator did not answer");
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QList<ReportRecord> records = makeRecords();

    AlternatingRounds rounds;
    const int loopback = rounds.add([&records] {
        QTemporaryDir dir;
        return ingestOverLoopback(dir.path(), records);
    });
    const int simulator = rounds.add([&records] { return simulatorAnswer(records); });
    const Baselines baselines(rounds, records);
    const int roundCount = AlternatingRounds::roundCount();
    rounds.run(roundCount);

    // The client's share of each round: the loopback time less what the
    // simulator's answer took in the same round.
    QList<double> clientShare;
    for (int round = 0; round < roundCount; ++round)
        clientShare.append(rounds.figures(loopback).at(round) -
                           rounds.figures(simulator).at(round));

    std::printf("report over loopback: %d records in parts of 40, %d alternating rounds\n",
                RecordCount, roundCount);
    Spread::of(rounds.figures(loopback)).print("H written to last row in the grid's model", "s");
    Spread::of(rounds.figures(simulator)).print("of which the simulator's answer", "s");
    Spread::of(clientShare).print("the client's share", "s");
    baselines.print();
    baselines.printRatios("loopback", rounds.figures(loopback));
    baselines.printRatios("client's share", clientShare);
    return 0;
}
