#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The report grid's titles and cells as the operator sees and hears them:
// the sort markers on a title, and a message cell's short form.
namespace ReportTitles {

inline constexpr QStringView AscendingMarker = u" \u25B2";
inline constexpr QStringView DescendingMarker = u" \u25BC";
// A message cell shows this many characters, then "...".
inline constexpr int MessageCellLength = 20;

// What a cell shows of its text: a message its first 20 characters and
// "...", on one line; the other columns their text.
QString cellText(int column, const QString &text);
QString withoutMarker(const QString &title);
// What a screen reader reads for a title: without its marker, and for the
// title the rows are sorted by, `ascending` or `descending` with the title
// as their %1.
QString spokenTitle(const QString &title, const QString &ascending, const QString &descending);

} // namespace ReportTitles

// The titles after a title click, and whether the rows were sorted (the
// first row is then the current one).
struct ReportTitleClick {
    QStringList titles;
    bool sorted = false;
};
