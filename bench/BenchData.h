#pragma once

#include "wire/WireRecords.h"

#include <QList>
#include <QString>

class AlternatingRounds;

// What the benchmarks share: the report they ingest and the baseline inserts.
namespace BenchData {

// 100 000 by default; BENCH_RECORDS sets another count (handy under a profiler).
extern const int RecordCount;

QList<ReportRecord> makeRecords();

// The two baselines of one benchmark, added to its rounds: the records
// inserted into a fresh database with one prepared INSERT in one transaction
// through SQLite's C API, in SQLite's default rollback journal and in the
// write-ahead log with normal syncing that Client.mdb uses (the log writes
// each page twice, so it costs the insert a time of its own). Printed with
// the median ratio of each of the client's figures against each.
class Baselines {
public:
    explicit Baselines(AlternatingRounds &rounds, const QList<ReportRecord> &records);
    void print() const;
    void printRatios(const char *label, const QList<double> &figures) const;

private:
    const AlternatingRounds &m_rounds;
    int m_default;
    int m_asClient;
};

} // namespace BenchData
