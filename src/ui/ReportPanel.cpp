/*
 * Connects the report controls of the designed window to the session. Query sends the pickers'
 * range. The session's export, progress and end signals drive the row count label and both
 * buttons. The grid's model and selection signals keep a first row current and the memo showing
 * the current row's message. showCount is the one place that sets the label text and Export's
 * state. The destructor undoes the grid connections because the grid lives on after the panel.
 */
#include "ui/ReportPanel.h"

#include "base/Clock.h"
#include "report/ReportTableModel.h"
#include "session/ClientSession.h"
#include "ui/DataGrid.h"
#include "ui/DesignedWindow.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

ReportPanel::ReportPanel(ClientSession &session, const DesignedWindow &window, const Clock &clock,
                         FileChooser &files)
    : m_session(session)
    , m_clock(clock)
    , m_files(&files)
    , m_start(window.require<QDateTimeEdit>(u"StartDatePicker"_s))
    , m_end(window.require<QDateTimeEdit>(u"EndDatePicker"_s))
    , m_query(window.require<QPushButton>(u"btnQuery"_s))
    , m_export(window.require<QPushButton>(u"btnExport"_s))
    , m_grid(window.require<DataGrid>(u"DBGrid3"_s))
    , m_message(window.require<QPlainTextEdit>(u"DBMemo3"_s))
    , m_count(window.require<QLabel>(u"lblRows"_s))
{
    // Both pickers start on today's date as the given clock reads it.
    const QDate today = m_clock.now().date();
    m_start->setDate(today);
    m_end->setDate(today);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignTop);
    connect(m_query, &QPushButton::clicked, this, &ReportPanel::query);
    connect(m_export, &QPushButton::clicked, this, &ReportPanel::exportReport);
    connectSession();
    connectGrid();
}

ReportPanel::~ReportPanel()
{
    // The grid outlives this panel: it lets go of the report's rows and
    // tells the panel nothing more.
    m_grid->model()->disconnect(this);
    m_grid->selectionModel()->disconnect(this);
    m_grid->setDataModel(nullptr);
}

void ReportPanel::connectSession()
{
    // While an export runs, both buttons stay off; exportEnded turns Query back on and leaves
    // Export to showCount.
    connect(&m_session, &ClientSession::reportExportStarted, this, [this] {
        m_export->setEnabled(false);
        m_query->setEnabled(false);
    });
    connect(
        &m_session, &ClientSession::reportExportFinished, this,
        [this](qsizetype rows, const QString &path) {
            exportEnded();
            // The text's first argument is the exported row count, the second the path with the
            // platform's separators.
            Q_EMIT exportNotice(
                m_session.langText(Messages::Msg37).arg(rows).arg(QDir::toNativeSeparators(path)));
        });
    connect(&m_session, &ClientSession::reportExportFailed, this, [this](const QString &text) {
        exportEnded();
        m_session.showError(text);
    });
    connect(&m_session, &ClientSession::reportProgress, this, &ReportPanel::streaming);
    // The row count sent with the end is dropped, because showCount reads the grid's own model.
    connect(&m_session, &ClientSession::reportFinished, this,
            [this](ReportEnd end, qsizetype) { ended(end); });
}

void ReportPanel::connectGrid()
{
    // A click on a title, or a title chosen from the grid's context menu.
    connect(m_grid, &DataGrid::titleClicked, this, &ReportPanel::sortByColumn);
    m_grid->setDrawColumnCell(&ReportPanel::cellText);
    connect(m_grid->model(), &QAbstractItemModel::modelReset, this, &ReportPanel::rowsArrived);
    connect(m_grid->model(), &QAbstractItemModel::rowsInserted, this, &ReportPanel::rowsArrived);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showMessage(current.row()); });
}

void ReportPanel::rangeFromNow()
{
    m_start->setDateTime(m_clock.now());
    m_end->setDateTime(m_clock.now());
}

void ReportPanel::query()
{
    m_session.queryReport(m_start->dateTime(), m_end->dateTime());
}

void ReportPanel::exportReport()
{
    m_session.exportReport(*m_files);
}

void ReportPanel::exportEnded()
{
    m_query->setEnabled(true);
    showCount();
}

void ReportPanel::sortByColumn(int column)
{
    QStringList titles;
    for (int k = 0; k < m_grid->columnCount(); ++k)
        titles.append(m_grid->columnTitle(k));
    // The session gets all current titles and returns the titles to show; these replace the grid's
    // titles by position, and then the spoken names are rebuilt from them.
    const ReportTitleClick click = m_session.sortReport(column, titles);
    for (int k = 0; k < click.titles.size(); ++k)
        m_grid->setColumnTitle(k, click.titles.at(k));
    nameTitles();
}

QString ReportPanel::cellText(int column, const QString &text)
{
    return ReportTitles::cellText(column, text);
}

void ReportPanel::nameTitles()
{
    const QString ascending = m_session.langText(Messages::Msg46);
    const QString descending = m_session.langText(Messages::Msg47);
    for (int k = 0; k < m_grid->columnCount(); ++k)
        m_grid->setSpokenTitle(
            k, ReportTitles::spokenTitle(m_grid->columnTitle(k), ascending, descending));
}

void ReportPanel::showReport()
{
    // Without a report model the grid keeps its current model, but the count is still refreshed.
    if (ReportTableModel *rows = m_session.reportModel())
        m_grid->setDataModel(rows);
    showCount();
}

void ReportPanel::queryStarted()
{
    m_streamedRows = 0;
    showCount();
}

void ReportPanel::streaming(qsizetype rows)
{
    m_streamedRows = rows;
    showCount();
}

void ReportPanel::ended(ReportEnd end)
{
    // Ending the stream switches the label from the streamed count to the grid's rows; m_empty
    // picks the empty text only while the grid has no rows.
    m_streamedRows.reset();
    m_empty = end == ReportEnd::Empty;
    showCount();
}

void ReportPanel::showCount()
{
    // For example, while 120 rows stream in, the label shows the streaming text with 120 and
    // Export stays off. After an Empty end with 0 rows it shows the empty text. Otherwise it shows
    // the count text with the grid's rows, and Export is on only with rows, no stream and no
    // export running.
    const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
    QString text;
    if (m_streamedRows)
        text = m_session.langText(Messages::Msg35).arg(*m_streamedRows);
    else if (m_empty && rows == 0)
        text = m_session.langText(Messages::Msg36);
    else
        text = m_session.langText(Messages::Msg34).arg(rows);
    m_count->setText(text);
    m_export->setEnabled(rows > 0 && !m_streamedRows && !m_session.isExportingReport());
}

QString ReportPanel::countText() const
{
    return m_count->text();
}

void ReportPanel::rowsArrived()
{
    showCount();
    // The first row becomes current when a result opens (a query's answer,
    // a sort) and when the first rows of an empty one arrive.
    if (m_grid->currentIndex().isValid())
        return;
    if (m_grid->model()->rowCount() == 0) {
        // With no rows, the memo gets the session's text for row -1.
        showMessage(-1);
        return;
    }
    m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    m_grid->scrollToTop();
}

void ReportPanel::showMessage(int row)
{
    m_message->setPlainText(m_session.reportMessage(row));
}

void ReportPanel::followLocale(const QLocale &locale)
{
    // For example, a short format of dd/MM/yy becomes dd/MM/yyyy, while a format that already has
    // yyyy is kept as it is.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year would be read in the wrong century.
    if (!format.contains(u"yyyy"_s))
        format.replace(u"yy"_s, u"yyyy"_s);
    // The calendar drops down as a child of its picker and follows its
    // locale, also when it is made later: asking for it here would build it
    // at every start for nothing.
    for (QDateTimeEdit *picker : {m_start, m_end}) {
        picker->setLocale(locale);
        picker->setDisplayFormat(format);
    }
}
