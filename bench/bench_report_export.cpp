// Exporting the report to CSV, 100 000 rows by default (BENCH_RECORDS sets
// another count): the writer alone, all rows at once into a file (what a
// command-line front end does), against the window's way, the same writer
// in slices of rows, one slice per turn of the event loop, from Export… to
// the file committed. Rounds alternate between the two; each prints
// min/median/max and the median ratio, and the longest a single slice held
// the event loop (what the operator could notice as a frozen window).
#include "AlternatingRounds.h"
#include "BenchData.h"
#include "SessionProbe.h"
#include "Spread.h"
#include "base/Clock.h"
#include "base/FileChooser.h"
#include "front/StderrMessenger.h"
#include "report/ReportBrowser.h"
#include "report/ReportCsvWriter.h"
#include "session/ClientSession.h"
#include "store/ClientStore.h"
#include "store/ReportRows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class FixedFile final : public FileChooser {
public:
    explicit FixedFile(QString path)
        : m_path(std::move(path))
    {
    }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override
    {
        return m_path;
    }

private:
    QString m_path;
};

double writeAtOnce(const ReportRows &rows, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    ReportCsvWriter writer(file);
    if (!writer.writeAll(rows) || !file.commit())
        qFatal("export failed: %s", qPrintable(writer.errorString()));
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds from Export… to the committed file, and the longest turn of
// the event loop meanwhile.
std::pair<double, double> exportInSlices(ReportBrowser &report, const QString &path)
{
    FixedFile chooser(path);
    QEventLoop loop;
    QObject::connect(&report, &ReportBrowser::exportFinished, &loop, &QEventLoop::quit);
    QObject::connect(&report, &ReportBrowser::exportFailed, &loop,
                     [&](const QString &text) { qFatal("export failed: %s", qPrintable(text)); });
    // A timer that fires whenever the event loop gets a turn: the longest
    // gap between its ticks is the longest the window could not answer.
    double longestTurn = 0;
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestTurn = std::max(longestTurn, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });
    sinceTick.start();
    probe.start();
    QElapsedTimer timer;
    timer.start();
    report.btnExportClick(chooser, QFileInfo(path).absolutePath());
    loop.exec();
    const double total = timer.nsecsElapsed() / 1e6;
    probe.stop();
    QObject::disconnect(&report, nullptr, &loop, nullptr);
    return {total, longestTurn};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir directory;
    StderrMessenger messenger;
    SystemClock clock;
    ClientSession session(messenger, clock, {.discoveryPort = 0});
    session.start(directory.path());
    const QList<ReportRecord> records = BenchData::makeRecords();
    ClientStore &store = SessionProbe::store(session);
    store.startReport(records);
    store.finishReport();
    const ReportRows &rows = store.adoQReport();
    ReportBrowser &report = SessionProbe::reportBrowser(session);
    const int roundCount = AlternatingRounds::roundCount(7);
    std::printf("report export, %d rows, %d alternating rounds\n", rows.recordCount(), roundCount);

    const QString path = directory.filePath(u"report.csv"_s);
    QList<double> turns;
    AlternatingRounds rounds;
    const int atOnce = rounds.add([&] { return writeAtOnce(rows, path); });
    const int sliced = rounds.add([&] {
        const auto [total, longest] = exportInSlices(report, path);
        turns.append(longest);
        return total;
    });
    rounds.run(roundCount);
    std::printf("  file: %.1f MiB\n", QFile(path).size() / 1048576.0);
    Spread::of(rounds.figures(atOnce)).print("writer at once", "ms");
    Spread::of(rounds.figures(sliced)).print("window, in slices", "ms");
    Spread::of(turns).print("longest loop turn", "ms");
    std::printf("  median ratio slices / at once: %.2f\n",
                Spread::of(Spread::ratios(rounds.figures(sliced), rounds.figures(atOnce))).median);
    return 0;
}
