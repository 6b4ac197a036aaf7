/*
 * Builds a whole delivery report as CSV in one string and returns it as UTF-8 bytes. m_text starts
 * with the header line. append() rewrites a stored send-time date into its T form, and line()
 * quotes each field through field(). For example, the field say "hi" becomes "say ""hi""" and a,b
 * becomes "a,b".
 */
#include "report/ReportCsv.h"

#include "store/ReportRows.h"
#include "store/SendTime.h"

using namespace Qt::StringLiterals;

const QStringList &ReportCsv::header()
{
    static const QStringList names{u"sender"_s, u"recipient"_s, u"sendtime"_s, u"status"_s,
                                   u"message"_s};
    return names;
}

QString ReportCsv::field(const QString &value)
{
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\r') &&
        !value.contains(u'\n'))
        return value;
    QString quoted = value;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString ReportCsv::line(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &value : fields)
        quoted.append(field(value));
    return quoted.join(u',') + u"\r\n"_s;
}

void ReportCsv::append(const QStringList &row)
{
    QStringList fields = row;
    // The size check skips rows too short to hold a send time, which are written as given.
    if (fields.size() > ReportRows::SendTime &&
        SendTime::isStoredDate(fields[ReportRows::SendTime]))
        fields[ReportRows::SendTime].replace(u' ', u'T');
    m_text += line(fields);
}
