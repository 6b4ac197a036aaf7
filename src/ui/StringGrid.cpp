/*
 * Wraps a QTableWidget as a grid addressed by (column, row), where grid row 0 is the horizontal
 * header and grid row n is table row n−1. The first m_fixedColumns columns hold read-only cells in
 * the button colour. Each call that changes the column count, the row count or the fixed count
 * runs markFixedCells again, so every row gets its fixed cells. cell and setCell do the row
 * translation; ensureItem creates items only when they are missing.
 */
#include "ui/StringGrid.h"

#include <QHeaderView>

StringGrid::StringGrid(QWidget *parent)
    : QTableWidget(parent)
{
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    // Tab leaves the table for the buttons; the arrows move between cells.
    setTabKeyNavigation(false);
}

void StringGrid::setColumnWidths(const QList<int> &widths)
{
    setColumnCount(static_cast<int>(widths.size()));
    for (int column = 0; column < widths.size(); ++column) {
        // Without header items the header would number the columns.
        if (!horizontalHeaderItem(column))
            setHorizontalHeaderItem(column, new QTableWidgetItem);
        setColumnWidth(column, widths.at(column));
    }
    markFixedCells();
}

void StringGrid::setFixedColumns(int count)
{
    m_fixedColumns = count;
    markFixedCells();
}

void StringGrid::setDefaultRowHeight(int height)
{
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(height);
}

void StringGrid::setGridRowCount(int rows)
{
    // The grid count includes the header row, so 5 grid rows give 4 table rows; 1, 0 or a negative
    // count gives none.
    setRowCount(qMax(0, rows - 1));
    markFixedCells();
}

QString StringGrid::cell(int column, int row) const
{
    // For example, row 0 reads the header item of the column and row 3 reads table row 2; a cell
    // that has no item reads as an empty string.
    const QTableWidgetItem *item =
        row == 0 ? horizontalHeaderItem(column) : this->item(row - 1, column);
    return item ? item->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString &text)
{
    // Writes outside the columns or the grid rows are dropped without notice.
    if (column < 0 || column >= columnCount() || row < 0 || row >= gridRowCount())
        return;
    if (row == 0) {
        if (!horizontalHeaderItem(column))
            setHorizontalHeaderItem(column, new QTableWidgetItem);
        horizontalHeaderItem(column)->setText(text);
        return;
    }
    ensureItem(row - 1, column)->setText(text);
}

bool StringGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // This check also covers items created before setFixedColumns raised the count, because those
    // items keep the editable flags they were created with.
    if (index.column() < m_fixedColumns)
        return false;
    return QTableWidget::edit(index, trigger, event);
}

// An existing item is returned untouched, so the read-only flags and the background are set only
// when a fixed cell is first created.
QTableWidgetItem *StringGrid::ensureItem(int row, int column)
{
    QTableWidgetItem *existing = item(row, column);
    if (existing)
        return existing;
    auto *created = new QTableWidgetItem;
    if (column < m_fixedColumns) {
        created->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        created->setBackground(palette().button());
    }
    setItem(row, column, created);
    return created;
}

void StringGrid::markFixedCells()
{
    // Clamped so that a fixed count larger than the column count does not create items past the
    // last column.
    const int fixed = qMin(m_fixedColumns, columnCount());
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < fixed; ++column)
            ensureItem(row, column);
    }
}
