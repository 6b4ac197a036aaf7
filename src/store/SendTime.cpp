#include "store/SendTime.h"

#include "store/SendTimeForms.h"

#include <QRegularExpression>

namespace SendTime {

namespace {

// Wall-clock parts as written: no time zone may move them.
QString storedParts(QDate date, QTime time)
{
    return date.toString(u"yyyy-MM-dd") + u' ' + time.toString(u"HH:mm:ss");
}

// Year first: four digits, a separator, the month, the same separator, the
// day; then optionally hours and minutes, optionally seconds and their fraction.
QString fromYearFirst(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{4})([-/.])(\d{1,2})\2(\d{1,2}))"
                       R"((?:(?:\s+|T)(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?)?\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return text;
    const QDate date(match.captured(1).toInt(), match.captured(3).toInt(),
                     match.captured(4).toInt());
    const QTime time(match.captured(5).toInt(), match.captured(6).toInt(),
                     match.captured(7).toInt());
    if (!date.isValid() || !time.isValid())
        return text;
    return storedParts(date, time);
}

} // namespace

QString stored(const QDateTime &dateTime)
{
    return dateTime.toString(StoredFormat);
}

QString fromWire(const QString &text, const QLocale &locale)
{
    // Most servers send the stored form already.
    if (isStoredDate(QStringView(text)))
        return text;
    if (const std::optional<QDateTime> read = SendTimeForms::of(locale).read(text.trimmed()))
        return storedParts(read->date(), read->time());
    return fromYearFirst(text);
}

namespace {

char16_t unit(QChar c)
{
    return c.unicode();
}
char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

// Digits where the stored form has a letter of its pattern, its own
// characters elsewhere.
template <typename Text> bool inStoredForm(const Text &text)
{
    if (text.size() != StoredFormat.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar expected = StoredFormat[i];
        const char16_t c = unit(text[i]);
        if (expected.isLetter() ? (c < u'0' || c > u'9') : c != expected.unicode())
            return false;
    }
    return true;
}

} // namespace

bool isStoredDate(QStringView text)
{
    return inStoredForm(text);
}

bool isStoredDate(QByteArrayView utf8)
{
    return inStoredForm(utf8);
}

QString shown(const QString &storedText, const QLocale &locale)
{
    if (!isStoredDate(storedText))
        return storedText;
    const QDate date = QDate::fromString(storedText.first(10), u"yyyy-MM-dd");
    const QTime time = QTime::fromString(storedText.sliced(11), u"HH:mm:ss");
    if (!date.isValid() || !time.isValid())
        return storedText;
    // In UTC, so no time zone moves the wall-clock parts.
    return locale.toString(QDateTime(date, time, Qt::UTC),
                           locale.dateTimeFormat(QLocale::ShortFormat));
}

} // namespace SendTime
