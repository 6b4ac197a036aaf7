#include "store/SendTimeForms.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One letter for a number that may come with or without its leading zero
// ("dd" reads "06" but not "6"; "d" reads both); names ("MMM") stay.
QString withOptionalZeros(QString format)
{
    static const QRegularExpression doubled(u"(?<![dMHh])(dd|MM|HH|hh)(?![dMHh])"_s);
    QRegularExpressionMatchIterator it = doubled.globalMatch(format);
    QList<qsizetype> starts;
    while (it.hasNext())
        starts.prepend(it.next().capturedStart());
    for (const qsizetype start : starts)
        format.remove(start, 1);
    return format;
}

bool isTwelveHour(const QString &timeFormat)
{
    return timeFormat.contains(u'a', Qt::CaseInsensitive);
}

// The time without its time zone, which no send time carries.
QString withoutZone(QString timeFormat)
{
    timeFormat.remove(u't');
    return timeFormat.simplified();
}

QString inTwentyFourHours(QString timeFormat)
{
    static const QRegularExpression marker(u"\\s*(AP|ap|A|a)\\s*"_s);
    timeFormat.replace(marker, u" "_s);
    timeFormat.replace(u'h', u'H');
    return timeFormat.simplified();
}

QString inTwelveHours(QString timeFormat)
{
    if (isTwelveHour(timeFormat))
        return timeFormat;
    timeFormat.replace(u'H', u'h');
    return timeFormat + u" AP"_s;
}

QString withoutSeconds(QString timeFormat)
{
    static const QRegularExpression seconds(u"[^hHm\\s]?s+"_s);
    timeFormat.remove(seconds);
    return timeFormat;
}

QString withSeconds(const QString &timeFormat)
{
    if (timeFormat.contains(u's'))
        return timeFormat;
    // The seconds follow the minutes with the separator that comes before them.
    static const QRegularExpression minutes(u"([^hHm\\s])(mm)"_s);
    const QRegularExpressionMatch match = minutes.match(timeFormat);
    if (!match.hasMatch())
        return timeFormat;
    QString format = timeFormat;
    format.insert(match.capturedEnd(), match.captured(1) + u"ss"_s);
    return format;
}

// The separator the locale writes between its short date and short time.
QString dateTimeSeparator(const QLocale &locale)
{
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    const QString both = locale.dateTimeFormat(QLocale::ShortFormat);
    if (both.startsWith(date) && both.endsWith(time) && both.size() > date.size() + time.size())
        return both.sliced(date.size(), both.size() - date.size() - time.size());
    return u" "_s;
}

// The locale's own hours first (12 or 24 as it writes them), each with and
// without seconds.
QStringList timeFormatsOf(const QLocale &locale)
{
    const QString own = withOptionalZeros(withoutZone(locale.timeFormat(QLocale::LongFormat)));
    const QString other = isTwelveHour(own) ? inTwentyFourHours(own) : inTwelveHours(own);
    QStringList formats;
    for (const QString &hours : {own, other})
        for (const QString &format : {withSeconds(hours), withoutSeconds(hours)})
            if (!formats.contains(format))
                formats.append(format);
    return formats;
}

} // namespace

SendTimeForms::SendTimeForms(const QLocale &locale)
    : m_locale(locale)
{
    const QStringList times = timeFormatsOf(locale);
    const QString separator = dateTimeSeparator(locale);
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
        addDate(withOptionalZeros(locale.dateFormat(type)), times, separator);
}

void SendTimeForms::addDate(const QString &dateFormat, const QStringList &timeFormats,
                            const QString &separator)
{
    // "yy" also as "yyyy": a server writes the year in full more often than not.
    static const QRegularExpression shortYear(u"(?<!y)yy(?!y)"_s);
    QStringList dates{dateFormat};
    if (dateFormat.contains(shortYear))
        dates.prepend(QString(dateFormat).replace(shortYear, u"yyyy"_s));
    for (const QString &date : std::as_const(dates)) {
        const bool twoDigitYear = date.contains(shortYear);
        const bool yearFirst = date.startsWith(u'y');
        for (const QString &time : timeFormats)
            m_forms.append({date + separator + time, twoDigitYear, yearFirst});
        m_forms.append({date, twoDigitYear, yearFirst});
    }
}

const SendTimeForms &SendTimeForms::of(const QLocale &locale)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const SendTimeForms>> made;
    const QMutexLocker lock(&mutex);
    std::shared_ptr<const SendTimeForms> &forms = made[locale.name()];
    if (!forms)
        forms = std::make_shared<const SendTimeForms>(locale);
    return *forms;
}

std::optional<QDateTime> SendTimeForms::read(const QString &text) const
{
    if (text.isEmpty())
        return std::nullopt;
    // A text that starts with a year can only be read by a form that does.
    const bool startsWithYear =
        text.size() > 2 && text[0].isDigit() && text[1].isDigit() && text[2].isDigit();
    for (const Form &form : m_forms) {
        if (startsWithYear && !form.yearFirst)
            continue;
        QDateTime read = m_locale.toDateTime(text, form.format);
        if (!read.isValid())
            continue;
        // Qt reads a two-digit year in the 1900s; send times are of this century.
        if (form.twoDigitYear)
            read = QDateTime(read.date().addYears(100), read.time());
        return QDateTime(read.date(), read.time());
    }
    return std::nullopt;
}
