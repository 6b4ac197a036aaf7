// An alert storm: 20 quorvel-page calls started at once against quorvel-sim,
// standalone (no window in the directory) and through a running window
// (offscreen), each against the same 20 pages sent one after another, in
// alternating rounds. Prints the wall time of each, the pages the
// simulator took, and the ratio of at once to one after another.
#include "AlternatingRounds.h"
#include "ClientProcesses.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Pages = 20;

QStringList pageArguments(const QString &directory, int number)
{
    return {u"--data-dir"_s, directory,   u"-q"_s, u"-t"_s,
            u"Ann Baker"_s,  u"--wait"_s, u"30"_s, u"Storm alert %1"_s.arg(number)};
}

// Runs `calls` quorvel-page processes, all at once or one after another;
// returns the milliseconds and counts the calls that exited 0.
double storm(const QString &directory, bool atOnce, int &succeeded)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> calls;
    succeeded = 0;
    const auto finish = [&succeeded](QProcess &call) {
        if (!call.waitForFinished(120000))
            call.kill();
        succeeded += call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0;
    };
    for (int i = 0; i < Pages; ++i) {
        calls.push_back(std::make_unique<QProcess>());
        calls.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        calls.back()->start(ClientProcesses::pageProgram(), pageArguments(directory, i));
        if (!atOnce)
            finish(*calls.back());
    }
    if (atOnce)
        for (const std::unique_ptr<QProcess> &call : calls)
            finish(*call);
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *label, const QList<double> &figures, const char *unit = "ms")
{
    Spread::of(figures).print(label, unit);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ClientProcesses::Simulator simulator;
    QTemporaryDir standalone;
    QTemporaryDir windowed;
    ClientProcesses::registerDirectory(standalone.path(), simulator, u"STORM1"_s);
    ClientProcesses::registerDirectory(windowed.path(), simulator, u"STORM2"_s);
    const std::unique_ptr<QProcess> window = ClientProcesses::startWindow(windowed.path());
    simulator.takeLog();

    struct Kind {
        const char *name;
        QString directory;
        bool atOnce;
    };
    const QList<Kind> kinds{{"standalone, at once", standalone.path(), true},
                            {"standalone, one after another", standalone.path(), false},
                            {"through the window, at once", windowed.path(), true},
                            {"through the window, one after another", windowed.path(), false}};
    AlternatingRounds rounds;
    QList<int> fewestSucceeded(kinds.size(), Pages);
    QList<int> fewestTaken(kinds.size(), Pages);
    for (qsizetype k = 0; k < kinds.size(); ++k) {
        rounds.add([&, k] {
            int succeeded = 0;
            const double ms = storm(kinds.at(k).directory, kinds.at(k).atOnce, succeeded);
            fewestSucceeded[k] = std::min(fewestSucceeded[k], succeeded);
            // The simulator logs a line per page it takes.
            const int taken = static_cast<int>(simulator.takeLog().count(": page to "));
            fewestTaken[k] = std::min(fewestTaken[k], taken);
            return ms;
        });
    }
    const int roundCount = AlternatingRounds::roundCount();
    rounds.run(roundCount);

    std::printf("bench_page_storm: %d pages, %d rounds; wall time of all %d calls\n", Pages,
                roundCount, Pages);
    for (qsizetype k = 0; k < kinds.size(); ++k) {
        report(kinds.at(k).name, rounds.figures(int(k)));
        std::printf("    fewest in a round: %d of %d exited 0, %d of %d taken by the server\n",
                    fewestSucceeded.at(k), Pages, fewestTaken.at(k), Pages);
    }
    report("ratio at once / one after another, standalone",
           Spread::ratios(rounds.figures(0), rounds.figures(1)), " x");
    report("ratio at once / one after another, window",
           Spread::ratios(rounds.figures(2), rounds.figures(3)), " x");
    window->terminate();
    window->waitForFinished();
    return 0;
}
