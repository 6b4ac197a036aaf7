#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The delivery report as comma-separated values: a header line and one line
// per row, fields quoted where they hold a comma, a quote or a line break,
// quotes doubled, lines ended by CR LF, UTF-8. Send times that are dates are
// written as yyyy-MM-ddTHH:mm:ss.
class ReportCsv final {
public:
    // sender, recipient, sendtime, status, message
    static const QStringList &header();

    // One row's values in the report's column order.
    void append(const QStringList &row);
    QByteArray bytes() const { return m_text.toUtf8(); }

    static QString field(const QString &value);
    static QString line(const QStringList &fields);

private:
    QString m_text = line(header());
};
