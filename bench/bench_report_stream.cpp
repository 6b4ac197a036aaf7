// A report of 1,000,000 rows asked for by a script through a running window
// (offscreen) against quorvel-sim: the window's peak memory (VmHWM of its
// /proc/PID/status) and the longest gap between the slices of CSV the script
// receives once the first has come, which is the longest the window's event
// loop was held up while it wrote the report out.
#include "AlternatingRounds.h"
#include "ClientProcesses.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rows = 1000000;

// A process's peak resident memory in MB, from its /proc/PID/status.
double peakMb(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

struct Round {
    double stallMs = 0;
    double totalMs = 0;
    qint64 lines = 0;
    int status = -1;
};

// One --report call, its standard output read as it comes.
Round askReport(const QString &directory)
{
    QProcess call;
    call.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Round round;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    QObject::connect(&call, &QProcess::readyReadStandardOutput, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            round.stallMs = std::max(round.stallMs, double(now - last) / 1e6);
        last = now;
        round.lines += call.readAllStandardOutput().count('\n');
    });
    call.start(ClientProcesses::pageProgram(), {u"--data-dir"_s, directory, u"--wait"_s, u"120"_s,
                                                u"--report"_s, u"2014-01-01"_s, u"2014-01-31"_s});
    if (!call.waitForFinished(600000))
        call.kill();
    round.lines += call.readAllStandardOutput().count('\n');
    round.totalMs = double(clock.nsecsElapsed()) / 1e6;
    round.status = call.exitStatus() == QProcess::NormalExit ? call.exitCode() : -1;
    return round;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ClientProcesses::Simulator simulator({u"--report-rows"_s, QString::number(Rows)});
    QTemporaryDir directory;
    ClientProcesses::registerDirectory(directory.path(), simulator, u"STREAM"_s);
    const std::unique_ptr<QProcess> window = ClientProcesses::startWindow(directory.path());
    const double startMb = peakMb(window->processId());

    const int roundCount = AlternatingRounds::roundCount(3);
    QList<double> stalls;
    QList<double> totals;
    QList<double> peaks;
    for (int r = 0; r < roundCount; ++r) {
        const Round round = askReport(directory.path());
        if (round.status != 0 || round.lines < Rows + 1)
            std::printf("round %d: status %d, %lld lines\n", r + 1, round.status,
                        static_cast<long long>(round.lines));
        stalls.append(round.stallMs);
        totals.append(round.totalMs);
        peaks.append(peakMb(window->processId()));
    }
    std::printf("bench_report_stream: %d rows through a running window, %d rounds\n", Rows,
                roundCount);
    std::printf("window peak RSS after start: %.1f MB\n", startMb);
    Spread::of(peaks).print("window peak RSS (VmHWM) after the round", " MB");
    Spread::of(stalls).print("longest gap between slices received", "ms");
    Spread::of(totals).print("whole call (query, ingest, CSV)", "ms");
    window->terminate();
    window->waitForFinished();
    return 0;
}
