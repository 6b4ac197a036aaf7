// Parses and stores a delivery report of 100 000 records arriving in parts of
// 40, against a plain prepared INSERT of the same rows in one transaction
// through SQLite's C API (in SQLite's default journal, and in the one
// Client.mdb uses), in alternating rounds: min, median and max of each, and
// the median of the rounds' ratios.
#include "AlternatingRounds.h"
#include "BenchData.h"
#include "ServerFrameBuilder.h"
#include "Spread.h"
#include "store/ClientStore.h"
#include "wire/ServerFrameParser.h"
#include "wire/ServerFrameReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace BenchData;

namespace {

[[gnu::noinline]] double ingestThroughClient(const QString &dir, const QList<QByteArray> &parts)
{
    ClientStore store(dir);
    store.open();
    QElapsedTimer timer;
    timer.start();
    // As the session takes each part from the link: the reader cuts it (one
    // read each) and says full or last, the rows go in as views.
    ServerFrameReader reader;
    for (const QByteArray &bytes : parts) {
        reader.append(bytes);
        const std::optional<ServerFrame> frame = reader.next();
        if (!frame)
            qFatal("the reader did not cut a part");
        const auto layout = frame->isLastPart() ? ServerFrameParser::ReportLayout::Last
                                                : ServerFrameParser::ReportLayout::Full;
        const auto part = ServerFrameParser::parseReportPart(frame->bytes, layout,
                                                             ServerFrameParser::Keep::Views);
        if (part.partCode == 1)
            store.startWireReport(part.fields);
        else
            store.appendWireReport(part.fields);
    }
    store.finishReport();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (store.adoQReport().recordCount() != RecordCount)
        qFatal("stored %d rows, expected %d", store.adoQReport().recordCount(), RecordCount);
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QList<ReportRecord> records = makeRecords();
    const QList<QByteArray> parts =
        ServerFrameBuilder::reportParts(QStringLiteral("DESK01"), records);

    AlternatingRounds rounds;
    const int client = rounds.add([&parts] {
        QTemporaryDir dir;
        return ingestThroughClient(dir.path(), parts);
    });
    const Baselines baselines(rounds, records);
    const int roundCount = AlternatingRounds::roundCount();
    rounds.run(roundCount);

    std::printf("report ingest: %d records in %lld parts, %d alternating rounds\n", RecordCount,
                static_cast<long long>(parts.size()), roundCount);
    Spread::of(rounds.figures(client)).print("client (read, parse, store)", "s");
    baselines.print();
    baselines.printRatios("client", rounds.figures(client));
    return 0;
}
