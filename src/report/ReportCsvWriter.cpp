/*
 * Streams the report to a QIODevice as CSV without holding the whole file. Rows are encoded into
 * m_pending and written out through flush() once m_pending passes FlushSize and at the end of each
 * call. m_error keeps the text of the last failure. writeRows() may be called repeatedly with
 * consecutive ranges after writeHeader(), as writeAll() does in one pass.
 */
#include "report/ReportCsvWriter.h"

#include "store/ReportRows.h"
#include "store/SendTime.h"

#include <QIODevice>
#include <QVariant>

#include <algorithm>

namespace {

// Written to the device in pieces of about this size.
constexpr qsizetype FlushSize = 256 * 1024;

bool needsQuotes(QStringView text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

ReportCsvWriter::ReportCsvWriter(QIODevice &device)
    : m_device(device)
{
}

// The same quoting as ReportCsv, applied to the UTF-8 bytes: a"b becomes "a""b".
QByteArray ReportCsvWriter::field(QStringView text)
{
    if (!needsQuotes(text))
        return text.toUtf8();
    QByteArray quoted = text.toUtf8();
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

QString ReportCsvWriter::sendTime(const QString &stored)
{
    if (!SendTime::isStoredDate(stored))
        return stored;
    QString iso = stored;
    // Only index 10, the separator after the 10-character date part, changes to T; a value that
    // isn't a stored date is left unchanged.
    iso[10] = u'T';
    return iso;
}

bool ReportCsvWriter::writeHeader()
{
    m_pending += Header.toUtf8() + "\r\n";
    return flush();
}

// The end is clamped to the record count, so a count reaching past the last row writes only what
// exists.
bool ReportCsvWriter::writeRows(const ReportRows &rows, int first, int count)
{
    const int end = std::min(rows.recordCount(), first + count);
    for (int row = first; row < end; ++row) {
        for (int column = 0; column < ReportRows::ColumnCount; ++column) {
            const QVariant value = rows.value(row, column);
            // A row the store could not read would be written empty, unseen.
            if (!value.isValid()) {
                // The unwritten rows are dropped, but bytes already flushed remain on the device.
                m_pending.clear();
                m_error = QStringLiteral("row %1 of the report cannot be read").arg(row + 1);
                return false;
            }
            QString text = value.toString();
            if (column == ReportRows::SendTime)
                text = sendTime(text);
            if (column > 0)
                m_pending += ',';
            m_pending += field(text);
        }
        m_pending += "\r\n";
        // Flushing inside the loop bounds m_pending to about one piece plus one row.
        if (m_pending.size() >= FlushSize && !flush())
            return false;
    }
    return flush();
}

bool ReportCsvWriter::writeAll(const ReportRows &rows)
{
    return writeHeader() && writeRows(rows, 0, rows.recordCount());
}

bool ReportCsvWriter::flush()
{
    // A short write counts as a failure, and m_pending is cleared either way, so a retry does not
    // resend it.
    const bool written = m_device.write(m_pending) == m_pending.size();
    m_pending.clear();
    if (!written)
        m_error = m_device.errorString();
    return written;
}
