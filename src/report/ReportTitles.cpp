/*
 * Prepares the report grid's column titles and cells for the operator: it strips or reads the
 * arrow that marks the sort column, builds what a screen reader says for a title, and shortens
 * message cells to one short line.
 */
#include "report/ReportTitles.h"

#include "store/ReportRows.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString ReportTitles::withoutMarker(const QString &title)
{
    const QString trimmed = title.trimmed();
    // A marker is a space and an arrow, so two characters are cut once the arrow turns up; the min
    // keeps a title shorter than two characters from being over-chopped.
    if (trimmed.contains(AscendingMarker.back()) || trimmed.contains(DescendingMarker.back()))
        return trimmed.chopped(std::min<qsizetype>(2, trimmed.size()));
    return trimmed;
}

QString ReportTitles::spokenTitle(const QString &title, const QString &ascending,
                                  const QString &descending)
{
    const QString trimmed = title.trimmed();
    const QString plain = withoutMarker(trimmed);
    // The marker is looked for at the end of the trimmed title, and ascending is tried first.
    if (trimmed.endsWith(AscendingMarker.back()))
        return ascending.arg(plain);
    if (trimmed.endsWith(DescendingMarker.back()))
        return descending.arg(plain);
    return plain;
}

QString ReportTitles::cellText(int column, const QString &text)
{
    if (column != ReportRows::Message)
        return text;
    // A message of 25 characters shows as its first 20 and "...", 23 in all; one of 20 or fewer
    // stays whole.
    QString shown =
        text.size() > MessageCellLength ? text.first(MessageCellLength) + u"..."_s : text;
    // A page's sender line ends in a line break; the cell keeps to one line.
    for (QChar &c : shown) {
        // Each break or tab becomes one space, so the cell keeps its length.
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    return shown;
}
