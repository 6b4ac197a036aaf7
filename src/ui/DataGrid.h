#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QIdentityProxyModel;

// A read-only grid over a query result (TDBGrid). The grid owns its columns
// (title, width, alignments, fonts) as the designer defined them; the data
// model only supplies rows, its columns matched to the grid's by position.
//
// By keyboard: the arrows move between cells, Tab and Shift+Tab (and
// Ctrl+Tab, Ctrl+Shift+Tab) leave the grid; the context menu (the Menu key,
// Shift+F10) lists the titles, and choosing one is a click on it. Screen
// readers see the titles as column headers with a press action and read
// each by its spoken name.
class DataGrid final : public QTableView {
    Q_OBJECT

public:
    struct Column {
        QString field;
        QString title;
        int width = 0;
        Qt::Alignment cellAlignment;
        Qt::Alignment titleAlignment;
        std::optional<QFont> cellFont; // none: the grid's own font
        QFont titleFont;
    };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;
    Q_DISABLE_COPY_MOVE(DataGrid)

    void setColumns(const QList<Column> &columns);
    qsizetype columnCount() const { return m_columns.size(); }
    const Column &column(int index) const { return m_columns.at(index); }
    QString columnTitle(int index) const;
    void setColumnTitle(int index, const QString &title);
    void setSpokenTitle(int index, const QString &spoken);
    QString spokenTitle(int index) const;
    // As a click on the title of `column`: titleClicked.
    void clickTitle(int column);
    // The context menu of titles, at `position` in the viewport; it is
    // open while this runs.
    void showTitleMenu(const QPoint &position);

    // The rows to show; nullptr returns to an empty grid. The grid does not
    // take ownership.
    void setDataModel(QAbstractItemModel *model);
    QAbstractItemModel *dataModel() const;

    // Called for every cell the grid paints, with the cell's column and text;
    // returns the text the cell shows.
    using DrawColumnCell = std::function<QString(int column, const QString &text)>;
    void setDrawColumnCell(DrawColumnCell draw);
    // The text a cell shows.
    QString shownText(const QModelIndex &index) const;

Q_SIGNALS:
    // A title was clicked, or chosen from the context menu.
    void titleClicked(int column);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static constexpr int RowPadding = 5;
    class CellDelegate;
    class ColumnsProxy;
    void applyColumnWidths();
    void resetEmptyModel();
    void fitRowHeight();
    QPoint menuPosition() const;

    QList<Column> m_columns;
    // What a screen reader reads for each title; none or empty: the title.
    QStringList m_spokenTitles;
    ColumnsProxy *m_proxy;
    QAbstractItemModel *m_emptyModel = nullptr;
    bool m_rowHeightFitted = false;
    DrawColumnCell m_drawColumnCell;
};
