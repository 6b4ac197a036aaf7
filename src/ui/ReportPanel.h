#pragma once

#include "session/SessionTypes.h"

#include <QObject>
#include <QString>

#include <optional>

class ClientSession;
class Clock;
class DataGrid;
class DesignedWindow;
class FileChooser;
class QDateTimeEdit;
class QLabel;
class QLocale;
class QPlainTextEdit;
class QPushButton;

// The report panel: the date range and its query, the grid and its sorting
// by title, the row count ("Querying…", the empty answer), Export, and the
// memo that shows the current row's whole message.
class ReportPanel final : public QObject {
    Q_OBJECT

public:
    ReportPanel(ClientSession &session, const DesignedWindow &window, const Clock &clock,
                FileChooser &files);
    ~ReportPanel() override;
    Q_DISABLE_COPY_MOVE(ReportPanel)

    // Where Export asks for its file.
    void setFileChooser(FileChooser &files) { m_files = &files; }

    // Both ends of the range become the present moment.
    void rangeFromNow();
    void query();
    void exportReport();
    void sortByColumn(int column);
    // The text a cell shows.
    static QString cellText(int column, const QString &text);
    // The grid shows the report's rows from the start: empty until the first
    // answer opens them.
    void showReport();
    // A query went out; its answer's rows are counted as they arrive.
    void queryStarted();
    void showCount();
    QString countText() const;
    // The date pickers read and write dates in this locale's short form.
    void followLocale(const QLocale &locale);
    // The titles as a screen reader reads them, the sorted one with its direction.
    void nameTitles();

Q_SIGNALS:
    // A notice for the status bar: where the export went.
    void exportNotice(const QString &text);

private:
    void connectSession();
    void connectGrid();
    void exportEnded();
    void rowsArrived();
    void streaming(qsizetype rows);
    void ended(ReportEnd end);
    void showMessage(int row);

    ClientSession &m_session;
    const Clock &m_clock;
    FileChooser *m_files;
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
    QPushButton *m_query;
    QPushButton *m_export;
    DataGrid *m_grid;
    QPlainTextEdit *m_message;
    QLabel *m_count;
    // Rows of the answer streaming in; none when no answer is.
    std::optional<qsizetype> m_streamedRows;
    bool m_empty = false;
};
