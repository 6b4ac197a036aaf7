/*
 * Shows query rows in a read-only table whose columns (titles, widths, alignments, fonts) come
 * from the grid's own Column list, not from the data model. A ColumnsProxy sits between the view
 * and whatever source model is set and answers header, alignment and font roles from m_columns by
 * position. A CellDelegate lets the owner's DrawColumnCell callback rewrite each cell's text.
 * Until a data model is given, an internal empty model with as many columns as m_columns keeps the
 * titles visible. Widths are reapplied after every reset, column insert or layout change, and row
 * height is measured from the font once shown.
 */
#include "ui/DataGrid.h"

#include "ui/DataGridAccessible.h"
#include "ui/Mnemonics.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

// Draws each cell with the text the grid's owner gives it.
class DataGrid::CellDelegate final : public QStyledItemDelegate {
public:
    CellDelegate(const DataGrid &grid, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_grid(grid)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base call has already filled the text from the display role, so the text is replaced
        // only when a callback is set.
        if (m_grid.m_drawColumnCell)
            option->text = m_grid.shownText(index);
    }

private:
    const DataGrid &m_grid;
};

// Puts the grid's own titles, alignments and fonts over whatever model
// supplies the rows.
class DataGrid::ColumnsProxy final : public QIdentityProxyModel {
public:
    ColumnsProxy(const DataGrid &grid, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_grid(grid)
    {
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Sections past the designed columns, when a source model has more columns, keep the
        // source's own header data.
        if (orientation != Qt::Horizontal || section < 0 || section >= m_grid.columnCount())
            return QIdentityProxyModel::headerData(section, orientation, role);
        const Column &column = m_grid.column(section);
        switch (role) {
        case Qt::DisplayRole:
            return column.title;
        case Qt::AccessibleTextRole: {
            // value() gives an empty string for an index past the end of m_spokenTitles, so an
            // unset spoken title reads as the title.
            const QString spoken = m_grid.m_spokenTitles.value(section);
            return spoken.isEmpty() ? column.title : spoken;
        }
        case Qt::TextAlignmentRole:
            return column.titleAlignment.toInt();
        case Qt::FontRole:
            return column.titleFont;
        default:
            return QIdentityProxyModel::headerData(section, orientation, role);
        }
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int section = index.column();
        if (section >= 0 && section < m_grid.columnCount()) {
            if (role == Qt::TextAlignmentRole)
                return m_grid.column(section).cellAlignment.toInt();
            // Without a cell font the role passes through to the source model, and the view's own
            // font applies.
            if (role == Qt::FontRole && m_grid.column(section).cellFont)
                return *m_grid.column(section).cellFont;
        }
        return QIdentityProxyModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Editing is stripped here as well as by the edit triggers, so no editor opens even when
        // the source model allows edits.
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }

    // Makes the header repaint the section with the new title or spoken name.
    void titleChanged(int section) { Q_EMIT headerDataChanged(Qt::Horizontal, section, section); }

private:
    const DataGrid &m_grid;
};

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    , m_proxy(new ColumnsProxy(*this, this))
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid, as it leaves every other control; the arrows move between cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Rows of one height: the grid need not measure a long report's rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    DataGridAccessible::install();
    // The delegate keeps a reference to this grid, and it is owned by the grid, so it never
    // outlives it.
    setItemDelegate(new CellDelegate(*this, this));
    setModel(m_proxy);
    // A new or reset model brings default section sizes; the designed widths win.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumnWidths);
    connect(m_proxy, &QAbstractItemModel::columnsInserted, this, &DataGrid::applyColumnWidths);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::applyColumnWidths);
}

DataGrid::~DataGrid()
{
    // The proxy must not reach back into a grid that is being torn down.
    m_proxy->setSourceModel(nullptr);
}

void DataGrid::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    // The header's own font comes from the first column; the other columns' title fonts reach the
    // header through the proxy's FontRole.
    if (!columns.isEmpty())
        horizontalHeader()->setFont(columns.constFirst().titleFont);
    // The empty model is rebuilt only when none exists yet or it is the one shown, so its column
    // count follows the new columns. A data model the caller set stays in place.
    if (!m_emptyModel || m_proxy->sourceModel() == m_emptyModel)
        resetEmptyModel();
    applyColumnWidths();
}

QString DataGrid::columnTitle(int index) const
{
    // Out of range gives an empty string rather than asserting.
    return index >= 0 && index < m_columns.size() ? m_columns.at(index).title : QString();
}

void DataGrid::setColumnTitle(int index, const QString &title)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].title = title;
    m_proxy->titleChanged(index);
}

void DataGrid::setSpokenTitle(int index, const QString &spoken)
{
    // Returning early when nothing changes spares a header signal. Setting an empty name on an
    // index never set also counts as unchanged.
    if (index < 0 || index >= m_columns.size() || m_spokenTitles.value(index) == spoken)
        return;
    // Padding entries are empty strings, which read as "use the title".
    if (m_spokenTitles.size() <= index)
        m_spokenTitles.resize(index + 1);
    m_spokenTitles[index] = spoken;
    m_proxy->titleChanged(index);
}

QString DataGrid::spokenTitle(int index) const
{
    // Going through the proxy applies the fallback to the title; an index outside the columns is
    // answered by the source model's header.
    return m_proxy->headerData(index, Qt::Horizontal, Qt::AccessibleTextRole).toString();
}

void DataGrid::clickTitle(int column)
{
    if (column >= 0 && column < m_columns.size())
        Q_EMIT titleClicked(column);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked off so the exact comparisons below still match.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && modifiers.testFlag(Qt::ControlModifier)) {
        // Ctrl+Tab leaves the grid as in other grids and text areas.
        const bool backwards =
            event->key() == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
        focusNextPrevChild(!backwards);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        // The desktop's other context-menu key, which Qt leaves to the widget.
        showTitleMenu(menuPosition());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // Only a mouse-opened menu opens at the pointer; one opened from the keyboard opens beside the
    // current cell.
    showTitleMenu(event->reason() == QContextMenuEvent::Mouse ? event->pos() : menuPosition());
    event->accept();
}

QPoint DataGrid::menuPosition() const
{
    // Beside the current cell, as the keyboard's menu opens; else the grid's top.
    const QRect cell = visualRect(currentIndex());
    // With no current index, visualRect returns an invalid rect, so the menu falls back to the
    // viewport's top-left corner.
    return cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
}

void DataGrid::showTitleMenu(const QPoint &position)
{
    QStringList titles;
    for (const Column &column : std::as_const(m_columns)) {
        QString title = column.title;
        // Doubling each ampersand makes a title's own `&` show as text in the menu instead of
        // marking a shortcut letter.
        titles.append(title.replace(u'&', QStringLiteral("&&")));
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("titleMenu"));
    const QStringList marked = Mnemonics::assign(titles);
    // Each action stores its column index, which is read back once the menu closes.
    for (int i = 0; i < marked.size(); ++i)
        menu.addAction(marked.at(i))->setData(i);
    // exec blocks until the menu closes and returns null when it is dismissed without a choice.
    if (const QAction *chosen = menu.exec(viewport()->mapToGlobal(position)))
        clickTitle(chosen->data().toInt());
}

void DataGrid::setDataModel(QAbstractItemModel *model)
{
    if (model) {
        m_proxy->setSourceModel(model);
        applyColumnWidths();
    } else {
        // A null model brings a fresh empty model with the current columns.
        resetEmptyModel();
    }
}

QAbstractItemModel *DataGrid::dataModel() const
{
    QAbstractItemModel *source = m_proxy->sourceModel();
    // The internal empty model is reported as null, so callers only ever get back a model they
    // set.
    return source == m_emptyModel ? nullptr : source;
}

void DataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Clearing the flag makes the next fit measure again; a hidden grid waits for its show
        // event.
        m_rowHeightFitted = false;
        if (isVisible())
            fitRowHeight();
    }
}

void DataGrid::showEvent(QShowEvent *event)
{
    // Fitting before the base show event lets the first paint use the measured height.
    fitRowHeight();
    QTableView::showEvent(event);
}

// Rows as high as a line of the grid's font, as the designer drew them.
// Measured once the grid is shown: measuring loads the font, and the report
// grid is hidden at start.
void DataGrid::fitRowHeight()
{
    if (m_rowHeightFitted)
        return;
    m_rowHeightFitted = true;
    // For example, a font whose line height is 16 pixels gives rows of 16 + 5 = 21 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + RowPadding);
}

void DataGrid::setDrawColumnCell(DrawColumnCell draw)
{
    m_drawColumnCell = std::move(draw);
    viewport()->update();
}

QString DataGrid::shownText(const QModelIndex &index) const
{
    const QString text = index.data().toString();
    return m_drawColumnCell ? m_drawColumnCell(index.column(), text) : text;
}

void DataGrid::resetEmptyModel()
{
    // An empty model with the grid's columns, so the titles show before any query.
    auto *empty = new QStandardItemModel(0, static_cast<int>(m_columns.size()), this);
    // The new model is installed before the old one is deleted, so the proxy never refers to a
    // deleted source.
    m_proxy->setSourceModel(empty);
    delete m_emptyModel;
    m_emptyModel = empty;
    applyColumnWidths();
}

void DataGrid::applyColumnWidths()
{
    // Only the designed columns are sized; any extra source columns keep the header's default
    // size.
    for (int i = 0; i < m_columns.size(); ++i)
        horizontalHeader()->resizeSection(i, m_columns.at(i).width);
}
