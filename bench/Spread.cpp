/*
 * Summarises a benchmark's figures as least, median and greatest, and pairs two lists of figures
 * round by round into ratios.
 */
#include "Spread.h"

#include <algorithm>
#include <cstdio>

Spread Spread::of(QList<double> values)
{
    // Empty input gives all three at zero.
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // An even count averages the two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4, giving a
    // median of 2.5.
    const double median = values.size() % 2 == 1 ? values.at(middle)
                                                 : (values.at(middle - 1) + values.at(middle)) / 2;
    return {values.constFirst(), median, values.constLast()};
}

QList<double> Spread::ratios(const QList<double> &a, const QList<double> &b)
{
    QList<double> result;
    // Stops at the shorter list, so extra figures in either list are ignored.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        result.append(a.at(i) / b.at(i));
    return result;
}

void Spread::print(const char *label, const char *unit) const
{
    std::printf("  %-44s %s  min %9.3f  median %9.3f  max %9.3f\n", label, unit, min, median, max);
}
