#pragma once

#include "report/ReportTitles.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>

class ClientStore;
class FileChooser;
class FrameSender;
class Notifier;
class QSaveFile;
class QTimer;
class ReportCsvWriter;
class ReportTableModel;

// What the report panel does, without its widgets: the query for a date
// range, the grid's rows and what its cells show, the memo's text, and the
// sorting by a title click with the markers on the titles.
class ReportBrowser final : public QObject {
    Q_OBJECT

public:
    ReportBrowser(Notifier &notifier, FrameSender &frames, QObject *parent = nullptr);
    ~ReportBrowser() override;
    Q_DISABLE_COPY_MOVE(ReportBrowser)

    // The store the rows come from, once the session has started.
    void attach(ClientStore &store) { m_store = &store; }
    // The grid's rows; nullptr until a store is attached.
    ReportTableModel *model();

    // Query: checks the range, then sends frame H for its days, from the
    // client ID given. False when a message stopped it.
    bool query(const QDateTime &start, const QDateTime &end,
               const std::array<char, 12> &clientIdBytes);

    // A title click on `column`, given the grid's titles: every marker goes;
    // an open report is sorted by the column, ascending and descending in
    // turn, and its title marked.
    ReportTitleClick sortByTitle(int column, const QStringList &titles);
    // The grid's sort direction: 0, the next click sorts ascending; 1, descending.
    int sortDirection() const { return m_sortDirection; }

    // The whole message of a row, for the memo.
    QString memoText(int row) const;

    // Export…: asks for a file through `files`, starting in `directory`, then writes the rows as
    // they are sorted to it as CSV, a slice of rows per turn of the event loop so that the window,
    // the clock and discovery keep answering. False when nothing is written: cancelled, no open
    // report, or an export running.
    bool startExport(FileChooser &files, const QString &directory);
    bool isExporting() const { return m_exportFile != nullptr; }
    // Rows written per slice.
    static constexpr int ExportSlice = 5000;

Q_SIGNALS:
    void exportStarted();
    // The whole file is in place, `rows` rows under the header.
    void exportFinished(qsizetype rows, const QString &path);
    // Nothing of the file is left; the text says why, in the operator's language.
    void exportFailed(const QString &text);

private:
    void sortBy(int column, bool ascending);
    void writeSlice();
    void endExport(const QString &failure);

    Notifier &m_notifier;
    FrameSender &m_frames;
    ClientStore *m_store = nullptr;
    ReportTableModel *m_model = nullptr;
    int m_sortDirection = 0;

    std::unique_ptr<QSaveFile> m_exportFile;
    std::unique_ptr<ReportCsvWriter> m_exportWriter;
    QTimer *m_exportTimer = nullptr;
    int m_exportNext = 0;
};
