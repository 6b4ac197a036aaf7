// Exporting the report to CSV, 100 000 rows by default (BENCH_RECORDS sets
// another count): the writer alone, all rows at once into a file (what a
// command-line front end does), against the window's way, the same writer
// in slices of rows, one slice per turn of the event loop, from Export… to
// the file committed. Rounds alternate between the two; each prints
// min/median/max and the median ratio, and the longest a single slice held
// the event loop (what the operator could notice as a frozen window).
#include "BenchData.h"
#include "app/ClientSession.h"
#include "app/Clock.h"
#include "app/StderrMessenger.h"
#include "base/FileChooser.h"
#include "report/ReportBrowser.h"
#include "report/ReportCsvWriter.h"
#include "store/ClientStore.h"
#include "store/ReportRows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 7;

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

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values.at(values.size() / 2), values.back()};
}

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
    report.btnExportClick(chooser);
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
    session.store().startReport(records);
    session.store().finishReport();
    const ReportRows &rows = session.store().adoQReport();
    ReportBrowser report(session);
    std::printf("report export, %d rows, %d rounds alternating\n", rows.recordCount(), Rounds);

    std::vector<double> atOnce;
    std::vector<double> sliced;
    std::vector<double> turns;
    const QString path = directory.filePath(u"report.csv"_s);
    for (int round = 0; round < Rounds; ++round) {
        atOnce.push_back(writeAtOnce(rows, path));
        const auto [total, longest] = exportInSlices(report, path);
        sliced.push_back(total);
        turns.push_back(longest);
    }
    const qint64 bytes = QFile(path).size();
    const Spread a = spread(atOnce);
    const Spread s = spread(sliced);
    const Spread t = spread(turns);
    std::printf("  file: %.1f MiB\n", bytes / 1048576.0);
    std::printf("  writer at once      ms  min %7.1f  median %7.1f  max %7.1f\n", a.min, a.median,
                a.max);
    std::printf("  window, in slices   ms  min %7.1f  median %7.1f  max %7.1f\n", s.min, s.median,
                s.max);
    std::printf("  longest loop turn   ms  min %7.1f  median %7.1f  max %7.1f\n", t.min, t.median,
                t.max);
    std::printf("  median ratio slices / at once: %.2f\n", s.median / a.median);
    return 0;
}
