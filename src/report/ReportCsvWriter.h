#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class QIODevice;
class ReportRows;

// The report's rows as CSV (RFC 4180): UTF-8, CRLF after every record, the
// header "sender,recipient,sendtime,status,message", send times as
// YYYY-MM-DDTHH:MM:SS (a time that is no date as stored), and a field with
// a comma, a double quote or a line break in double quotes, its quotes
// doubled. The rows go in the order the result holds them, as sorted.
// The window writes a report in slices between other work; a command-line
// front end writes it at once.
class ReportCsvWriter final {
public:
    static constexpr QStringView Header = u"sender,recipient,sendtime,status,message";

    explicit ReportCsvWriter(QIODevice &device);
    Q_DISABLE_COPY_MOVE(ReportCsvWriter)

    bool writeHeader();
    // Rows first .. first + count - 1 of the open result (fewer at its end).
    bool writeRows(const ReportRows &rows, int first, int count);
    // The header and every row.
    bool writeAll(const ReportRows &rows);

    // One field as it stands in a record.
    static QByteArray field(QStringView text);
    // A stored send time in the export's form.
    static QString sendTime(const QString &stored);

    // Why the last write failed: the device's reason, or a row the store could not read.
    const QString &errorString() const { return m_error; }

private:
    bool flush();

    QIODevice &m_device;
    QByteArray m_pending;
    QString m_error;
};
