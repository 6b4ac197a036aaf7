/*
 * Gives screen readers a table view of DataGrid. A factory, registered once, maps each DataGrid to
 * a GridTable, whose children are GridCell objects for the title row (row -1) and every data cell.
 * Children are numbered row by row with the titles first, so a child's index is (row + 1) ×
 * columns + column. GridTable creates cells only when asked, registers them with QAccessible and
 * caches their ids by position, and drops them all when the model changes or the table goes away.
 * A cell holds only a guarded grid pointer and its coordinates, and reads text, geometry and state
 * from the grid each time it is asked.
 */
#include "ui/DataGridAccessible.h"

#include "ui/DataGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>

namespace {

// One cell of the grid, or (row -1) one of its column titles. Rows and
// columns are the grid's; what they hold is read when asked.
class GridCell final : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
public:
    GridCell(DataGrid *grid, int row, int column)
        : m_grid(grid)
        , m_row(row)
        , m_column(column)
    {
    }

    bool isTitle() const { return m_row < 0; }

    bool isValid() const override
    {
        // The model can shrink after a cell is made, so the bounds are checked on every call. Row
        // -1 always passes the row test, so a title stays valid while its column exists.
        return m_grid && m_column < m_grid->model()->columnCount() &&
               m_row < m_grid->model()->rowCount();
    }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        // This is the interface QAccessible keeps for the grid, which the factory below makes a
        // GridTable.
        return QAccessible::queryAccessibleInterface(m_grid.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        if (isTitle())
            return m_grid->spokenTitle(m_column);
        // Cells are read through the owner's callback, so the reader hears the text the cell
        // shows.
        return m_grid->shownText(index());
    }

    QAccessible::Role role() const override
    {
        return isTitle() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (isTitle()) {
            const QHeaderView *header = m_grid->horizontalHeader();
            // The section is taken in header viewport coordinates, which follow horizontal
            // scrolling, then mapped to screen coordinates.
            const QRect section(header->sectionViewportPosition(m_column), 0,
                                header->sectionSize(m_column), header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = m_grid->visualRect(index());
        return QRect(m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        // A grid on a panel that is not in front shows nothing.
        const QWidget *area =
            isTitle() ? m_grid->horizontalHeader()->viewport() : m_grid->viewport();
        const QRect shown(area->mapToGlobal(QPoint(0, 0)), area->size());
        // A cell scrolled out of its visible area counts as invisible even while the grid itself
        // is shown.
        state.invisible = !m_grid->isVisible() || !shown.intersects(rect());
        if (state.invisible)
            state.offscreen = true;
        // Titles are never focusable or selectable; only data cells take focus and selection.
        if (!isTitle()) {
            state.focusable = true;
            state.selectable = true;
            state.selected = isSelected();
            state.focused = m_grid->hasFocus() && m_grid->currentIndex() == index();
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        // Only titles offer the action interface, so doAction is reached only through a title.
        if (type == QAccessible::ActionInterface && isTitle())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The cell's place.
    bool isSelected() const override
    {
        // Titles never query the selection model, since their index would be invalid.
        return !isTitle() && m_grid->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The table is the parent interface, so a cell has no pointer of its own to keep current.
    QAccessibleInterface *table() const override { return parent(); }

    // A title's press is its click.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && isValid())
            m_grid->clickTitle(m_column);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // For a title (row -1) this is an invalid index, which is why the callers check isTitle first.
    QModelIndex index() const { return m_grid->model()->index(m_row, m_column); }

    // Guarded, so a cell that outlives its grid reads null, which isValid reports as invalid.
    QPointer<DataGrid> m_grid;
    const int m_row;
    const int m_column;
};

class GridTable final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTable(DataGrid *grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
    }
    // Every cell this table registered is unregistered and deleted with it.
    ~GridTable() override { forgetCells(); }
    Q_DISABLE_COPY_MOVE(GridTable)

    DataGrid *grid() const { return static_cast<DataGrid *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The titles are the first row of children, then the rows of cells: as
    // the grid numbers its cells in its focus events.
    int childCount() const override { return (rowCount() + 1) * columnCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        // With 4 columns, index 2 is the title of column 2 (row 2 / 4 − 1 = −1), and index 5 is
        // row 0, column 1.
        return cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QAccessibleTableCellInterface *place =
            child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
        // Cells of another table are rejected by comparing their parent with this table.
        if (!place || child->parent() != this)
            return -1;
        // This is the inverse of child(): row 0, column 1 with 4 columns gives 1 × 4 + 1 = 5.
        return (place->rowIndex() + 1) * columnCount() + place->columnIndex();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        const QHeaderView *header = grid()->horizontalHeader();
        const QPoint inHeader = header->viewport()->mapFromGlobal(global);
        // Points over the header map to titles; all others are looked up among the data cells.
        if (header->viewport()->rect().contains(inHeader)) {
            const int column = header->logicalIndexAt(inHeader);
            return column >= 0 ? cell(-1, column) : nullptr;
        }
        const QModelIndex at = grid()->indexAt(grid()->viewport()->mapFromGlobal(global));
        return at.isValid() ? cell(at.row(), at.column()) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // Titles are never returned here; they are reached through child() or columnHeaderCells().
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        // These are proxy indexes, whose rows and columns match the cell coordinates used
        // everywhere else.
        for (const QModelIndex &index : grid()->selectionModel()->selectedIndexes())
            cells.append(cell(index.row(), index.column()));
        return cells;
    }
    QString columnDescription(int column) const override { return grid()->spokenTitle(column); }
    int columnCount() const override { return grid()->model()->columnCount(); }
    int rowCount() const override { return grid()->model()->rowCount(); }
    QString rowDescription(int) const override { return {}; }
    // Selection is of single cells, so no whole row or column is ever reported as selected or can
    // be selected.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override
    {
        // Places are taken again as they are asked for.
        forgetCells();
    }

    QAccessibleInterface *cell(int row, int column) const
    {
        // Row + 1 goes in the high 32 bits so the title row −1 becomes 0. For example, row 2,
        // column 3 gives (3 << 32) | 3.
        const quint64 key = (quint64(quint32(row + 1)) << 32) | quint32(column);
        // A missing key yields id 0, which is treated as "not created yet".
        if (const QAccessible::Id id = m_cells.value(key))
            return QAccessible::accessibleInterface(id);
        auto *created = new GridCell(grid(), row, column);
        // Once registered, the cell stays alive until forgetCells deletes it through its id.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(created));
        return created;
    }

private:
    void forgetCells()
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Mutable because cells are created from const accessors such as child() and cellAt().
    mutable QHash<quint64, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface *> GridCell::columnHeaderCells() const
{
    if (isTitle() || !m_grid)
        return {};
    // The cast relies on the grid's interface being the GridTable that the factory creates.
    auto *table = static_cast<GridTable *>(parent());
    return {table->cell(-1, m_column)};
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DataGrid") && object && object->isWidgetType())
        return new GridTable(static_cast<DataGrid *>(object));
    return nullptr;
}

} // namespace

namespace DataGridAccessible {

void install()
{
    // A function-local static runs the lambda once, so every DataGrid constructor can call install
    // and the factory is installed only once.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace DataGridAccessible
