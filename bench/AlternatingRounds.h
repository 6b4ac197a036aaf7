#pragma once

#include <QList>

#include <functional>
#include <vector>

// Runs the measures of one comparison once per round, the order reversed
// every other round, so that a drift in the machine's load falls on all of
// them alike. Each measure returns its figure for the round.
class AlternatingRounds {
public:
    using Measure = std::function<double()>;

    // The rounds to run: BENCH_ROUNDS, or `fallback` (never fewer than five).
    static int roundCount(int fallback = 5);

    // Returns the measure's index for figures().
    int add(Measure measure);
    void run(int rounds);
    const QList<double> &figures(int index) const { return m_figures.at(index); }

private:
    std::vector<Measure> m_measures;
    std::vector<QList<double>> m_figures;
};
