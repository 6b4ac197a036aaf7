/*
 * Builds the synthetic report the benchmarks ingest and times baseline inserts of it through
 * SQLite's C API. Baselines registers two such inserts as measures in a benchmark's
 * AlternatingRounds, keeping their indices so they alternate with the client's measures. After
 * run(), print and printRatios read those figures back. Baselines must therefore be built before
 * run() and printed after it, and the rounds and records must outlive it.
 */
#include "BenchData.h"

#include "AlternatingRounds.h"
#include "Spread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include <sqlite3.h>

namespace BenchData {

// Read once during static initialisation; an unset, zero or negative value gives 100000.
const int RecordCount = qEnvironmentVariableIntValue("BENCH_RECORDS") > 0
                            ? qEnvironmentVariableIntValue("BENCH_RECORDS")
                            : 100000;

QList<ReportRecord> makeRecords()
{
    QList<ReportRecord> records;
    records.reserve(RecordCount);
    for (int i = 0; i < RecordCount; ++i) {
        // Each field cycles with its own period: 7 senders, 113 recipients, days 1 to 28, every
        // ninth status Failed. Record 30 is DESK2, Recipient 30, 2014-01-03 09:30:30, OK.
        records.append({QStringLiteral("DESK%1").arg(i % 7),
                        QStringLiteral("Recipient %1").arg(i % 113),
                        QStringLiteral("2014-01-%1 09:%2:%3")
                            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                            .arg(i % 60, 2, 10, QLatin1Char('0'))
                            .arg(i % 59, 2, 10, QLatin1Char('0')),
                        i % 9 == 0 ? QStringLiteral("Failed") : QStringLiteral("OK"),
                        QStringLiteral("From DESK:\r\nPage number %1 for the night shift").arg(i)});
    }
    return records;
}

namespace {

enum class Journal { Default, AsClient };

// Seconds to insert the records into a fresh database at `path`.
double insertThroughSqlite(const QString &path, const QList<ReportRecord> &records, Journal journal)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    if (journal == Journal::AsClient) {
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db,
                 "CREATE TABLE report (sender TEXT, recipient TEXT, sendtime DATETIME, "
                 "status TEXT, message TEXT)",
                 nullptr, nullptr, nullptr);
    // Converting to UTF-8 before the timer starts keeps string conversion out of the measured
    // time.
    QList<QList<QByteArray>> rows;
    rows.reserve(records.size());
    for (const ReportRecord &r : records)
        rows.append({r.sender.toUtf8(), r.recipient.toUtf8(), r.sendTime.toUtf8(),
                     r.status.toUtf8(), r.message.toUtf8()});

    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO report VALUES (?,?,?,?,?)", -1, &insert, nullptr);
    for (const auto &row : rows) {
        for (int c = 0; c < 5; ++c)
            sqlite3_bind_text(insert, c + 1, row[c].constData(), int(row[c].size()), SQLITE_STATIC);
        sqlite3_step(insert);
        // Resetting lets the one prepared statement be reused for the next row, whose bindings
        // replace these.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The timer is read after COMMIT, so the commit's syncing counts, but before close.
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return seconds;
}

int addBaseline(AlternatingRounds &rounds, const QList<ReportRecord> &records, Journal journal)
{
    // Captures records by reference, so the list must outlive run(). Each call makes a fresh
    // temporary directory, removed on return, so every round inserts into an empty database.
    return rounds.add([&records, journal] {
        QTemporaryDir dir;
        return insertThroughSqlite(QDir(dir.path()).filePath(QStringLiteral("base.db")), records,
                                   journal);
    });
}

} // namespace

// Member order fixes the measure order: the default journal is added before the client's journal
// mode, after any measures added earlier.
Baselines::Baselines(AlternatingRounds &rounds, const QList<ReportRecord> &records)
    : m_rounds(rounds)
    , m_default(addBaseline(rounds, records, Journal::Default))
    , m_asClient(addBaseline(rounds, records, Journal::AsClient))
{
}

void Baselines::print() const
{
    Spread::of(m_rounds.figures(m_default)).print("baseline (C API prepared insert)", "s");
    Spread::of(m_rounds.figures(m_asClient)).print("  the same in Client.mdb's journal mode", "s");
}

void Baselines::printRatios(const char *label, const QList<double> &figures) const
{
    const auto median = [&](int baseline) {
        // Ratios are paired round by round, then their median taken: figures 2 and 3 against a
        // baseline of 1 and 2 give 2 and 1.5, median 1.75.
        return Spread::of(Spread::ratios(figures, m_rounds.figures(baseline))).median;
    };
    std::printf("  median ratio %s/baseline: %.2fx (in Client.mdb's journal mode: %.2fx)\n", label,
                median(m_default), median(m_asClient));
}

} // namespace BenchData
