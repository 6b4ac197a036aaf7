/*
 * Backs the report panel once a ClientStore is attached. model() wraps the store's report rows,
 * query() builds frame H in the FrameSender's buffer, and title clicks sort those same rows. An
 * export is the state in m_exportFile, m_exportWriter and m_exportTimer. A zero-interval timer
 * calls writeSlice() until the rows are written, then endExport() commits or discards the file.
 * While an export runs, query() and sortByTitle() refuse, so the rows keep the order being
 * written.
 */
#include "report/ReportBrowser.h"

#include "report/ReportTitles.h"

#include "base/FileChooser.h"
#include "lang/Notifier.h"
#include "link/FrameSender.h"
#include "report/ReportCsvWriter.h"
#include "report/ReportQuery.h"
#include "report/ReportTableModel.h"
#include "store/ClientStore.h"
#include "store/DatabaseError.h"
#include "store/ReportRows.h"

#include <QDir>
#include <QSaveFile>
#include <QTimer>

using namespace Qt::StringLiterals;

ReportBrowser::ReportBrowser(Notifier &notifier, FrameSender &frames, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_frames(frames)
{
}

ReportBrowser::~ReportBrowser() = default;

bool ReportBrowser::startExport(FileChooser &files, const QString &directory)
{
    // The store and report are checked before the operator is asked for a file, so no dialog opens
    // when there is nothing to write.
    if (isExporting() || !m_store || !m_store->adoQReport().isOpen())
        return false;
    const QString path =
        files.saveFileName(directory, m_notifier.langText(Messages::Msg39), u"csv"_s);
    if (path.isEmpty())
        return false;
    auto file = std::make_unique<QSaveFile>(path);
    // An open failure emits exportFailed but leaves no export state, so isExporting() stays false.
    if (!file->open(QIODevice::WriteOnly)) {
        Q_EMIT exportFailed(m_notifier.langText(Messages::Msg38)
                                .arg(QDir::toNativeSeparators(path), file->errorString()));
        return false;
    }
    // The writer keeps a reference to the device; moving the unique_ptr does not move the
    // QSaveFile, so that reference stays valid.
    m_exportWriter = std::make_unique<ReportCsvWriter>(*file);
    m_exportFile = std::move(file);
    m_exportNext = 0;
    // Created on the first export and reused by later ones.
    if (!m_exportTimer) {
        m_exportTimer = new QTimer(this);
        m_exportTimer->setInterval(0);
        connect(m_exportTimer, &QTimer::timeout, this, &ReportBrowser::writeSlice);
    }
    // exportStarted comes before the header; if the header fails, exportFailed follows it and true
    // is still returned, because an export did start.
    Q_EMIT exportStarted();
    if (!m_exportWriter->writeHeader()) {
        endExport(m_exportWriter->errorString());
        return true;
    }
    m_exportTimer->start();
    return true;
}

// With 12000 rows, slices start at 0, 5000 and 10000, and after the third m_exportNext is 15000,
// which ends the export. With no rows, the first slice writes nothing and ends it at once.
void ReportBrowser::writeSlice()
{
    const ReportRows &rows = m_store->adoQReport();
    if (!m_exportWriter->writeRows(rows, m_exportNext, ExportSlice)) {
        endExport(m_exportWriter->errorString());
        return;
    }
    m_exportNext += ExportSlice;
    if (m_exportNext < rows.recordCount())
        return;
    endExport({});
}

// The file is committed only when no failure was given; a failed commit reports the file's own
// error string.
void ReportBrowser::endExport(const QString &failure)
{
    m_exportTimer->stop();
    const QString path = m_exportFile->fileName();
    const bool committed = failure.isEmpty() && m_exportFile->commit();
    const QString reason = failure.isEmpty() ? m_exportFile->errorString() : failure;
    // The count written is the report's full record count, since every slice succeeded to reach a
    // commit.
    const qsizetype written = m_store->adoQReport().recordCount();
    m_exportWriter.reset();
    m_exportFile.reset(); // not committed: nothing of it is left
    // The file and writer are already released here, so a handler of either signal sees
    // isExporting() false and may start another export.
    if (committed)
        Q_EMIT exportFinished(written, path);
    else
        Q_EMIT exportFailed(
            m_notifier.langText(Messages::Msg38).arg(QDir::toNativeSeparators(path), reason));
}

// Created lazily and parented to the browser, once per browser; it stays nullptr until attach().
ReportTableModel *ReportBrowser::model()
{
    if (!m_model && m_store)
        m_model = new ReportTableModel(m_store->adoQReport(), this);
    return m_model;
}

// The range is checked before the store, so a bad range is reported even before the session
// starts.
bool ReportBrowser::query(const QDateTime &start, const QDateTime &end,
                          const std::array<char, 12> &clientIdBytes)
{
    if (const std::optional<Message> problem = ReportQuery::rangeProblem(start, end)) {
        m_notifier.showMessage(*problem);
        return false;
    }
    if (!m_store || isExporting())
        return false;
    ReportQuery::buildReportQuery(m_frames.sendBuffer(), clientIdBytes, start.date(), end.date());
    m_frames.sendBuiltFrame();
    return true;
}

// Starting from direction 0, a click on column 2 sorts ascending, adds AscendingMarker to that
// title and sets direction 1; the next click sorts descending and sets it back to 0. An
// out-of-range column, a closed report or a DatabaseError returns the stripped titles with sorted
// false and leaves the direction unchanged.
ReportTitleClick ReportBrowser::sortByTitle(int column, const QStringList &titles)
{
    ReportTitleClick click;
    // While an export runs, the rows keep the order it writes them in.
    if (isExporting())
        return {titles, false};
    for (const QString &title : titles)
        click.titles.append(ReportTitles::withoutMarker(title));
    if (column < 0 || column >= click.titles.size() || !m_store || !m_store->adoQReport().isOpen())
        return click;
    const bool ascending = m_sortDirection == 0;
    try {
        sortBy(column, ascending);
    } catch (const DatabaseError &error) {
        m_notifier.showError(error.text());
        return click;
    }
    click.titles[column] +=
        ascending ? ReportTitles::AscendingMarker : ReportTitles::DescendingMarker;
    click.sorted = true;
    m_sortDirection = ascending ? 1 : 0;
    return click;
}

// Only the Message column is re-read from the store, ordered by that column's name; every other
// column is sorted in the loaded rows.
void ReportBrowser::sortBy(int column, bool ascending)
{
    ClientStore &store = *m_store;
    if (column == ReportRows::Message) {
        // The long text is read again ordered by the table itself.
        store.reopenReportOrderedBy(ReportRows::columnNames().at(column), ascending);
    } else {
        store.adoQReport().sort(static_cast<ReportRows::Column>(column), ascending);
    }
}

// Empty while no model exists. CR LF pairs become LF, and lone CRs are left as they are.
QString ReportBrowser::memoText(int row) const
{
    if (!m_model)
        return {};
    QString text = m_model->message(row);
    text.replace(u"\r\n"_s, u"\n"_s);
    return text;
}
