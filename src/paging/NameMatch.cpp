/*
 * Finds a typed name in a stored list: an exact match first, then a single case-insensitive match.
 * Otherwise it ranks the stored names by edit distance with letter case folded and returns the
 * closest few. distance keeps only one row of the edit table, so its memory grows with the second
 * name only.
 */
#include "paging/NameMatch.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace NameMatch {

namespace {

constexpr qsizetype NearestCount = 3;

} // namespace

qsizetype distance(const QString &left, const QString &right)
{
    const QString a = left.toCaseFolded();
    const QString b = right.toCaseFolded();
    std::vector<qsizetype> row(static_cast<std::size_t>(b.size()) + 1);
    // The row begins as the cost of building the first j letters of b from nothing, so a
    // three-letter b starts as 0,1,2,3.
    std::iota(row.begin(), row.end(), qsizetype{0});
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // diagonal carries the previous row's value at j-1, saved before that cell is overwritten;
        // tracing "cat" against "cut" ends with row.back() at 1.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[static_cast<std::size_t>(j)];
            const qsizetype substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[static_cast<std::size_t>(j)] =
                std::min({above + 1, row[static_cast<std::size_t>(j - 1)] + 1, substitution});
            diagonal = above;
        }
    }
    return row.back();
}

Result find(const QString &name, const QStringList &stored)
{
    if (stored.contains(name))
        return {name, {}};
    QStringList folded;
    for (const QString &entry : stored)
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && !folded.contains(entry))
            folded.append(entry);
    if (folded.size() == 1)
        return {folded.first(), {}};
    // Several entries that differ only in letter case are ranked among themselves. With none, the
    // whole list is ranked. stable_sort keeps the list's order for equal distances.
    QStringList nearest = folded.isEmpty() ? stored : folded;
    nearest.removeDuplicates();
    std::stable_sort(nearest.begin(), nearest.end(), [&name](const QString &a, const QString &b) {
        return distance(name, a) < distance(name, b);
    });
    return {std::nullopt, nearest.mid(0, NearestCount)};
}

} // namespace NameMatch
