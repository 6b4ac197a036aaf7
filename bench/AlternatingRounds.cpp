/*
 * Keeps each measure and its list of figures at the same index, and runs all measures once per
 * round, flipping their order every other round.
 */
#include "AlternatingRounds.h"

#include <QtGlobal>

#include <algorithm>

int AlternatingRounds::roundCount(int fallback)
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("BENCH_ROUNDS", &ok);
    // Results are floored at five: BENCH_ROUNDS=3 gives 5, and an unset or unparsable variable
    // falls back to `fallback`, which is floored too.
    return std::max(5, ok ? asked : fallback);
}

int AlternatingRounds::add(Measure measure)
{
    m_measures.push_back(std::move(measure));
    m_figures.emplace_back();
    return static_cast<int>(m_measures.size()) - 1;
}

void AlternatingRounds::run(int rounds)
{
    const auto count = static_cast<int>(m_measures.size());
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < count; ++step) {
            // With three measures, even rounds run 0, 1, 2 and odd rounds run 2, 1, 0, so each
            // list gains one figure per round.
            const int which = round % 2 == 0 ? step : count - 1 - step;
            m_figures.at(static_cast<std::size_t>(which))
                .append(m_measures.at(static_cast<std::size_t>(which))());
        }
    }
}
