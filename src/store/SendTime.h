#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

// Send times of report rows. They are stored as "yyyy-MM-dd HH:mm:ss", which
// orders chronologically as text; a text that is no date is kept as the
// server wrote it.
namespace SendTime {

inline constexpr QStringView StoredFormat = u"yyyy-MM-dd HH:mm:ss";

QString stored(const QDateTime &dateTime);

// The stored form of a send time as it came. It is read first in the
// locale's own forms: its short and long date, followed by its time with or
// without seconds, in 12 or 24 hours, or alone (a two-digit year is of this
// century). Then year first, the date's parts separated by "/", "-" or ".",
// with a blank or "T" before the time. Day and month are never swapped
// against the locale; a text no form reads comes back as it came.
QString fromWire(const QString &text, const QLocale &locale = QLocale::system());

// Whether a stored text (or its UTF-8 bytes) is a date in the stored form.
bool isStoredDate(QStringView text);
bool isStoredDate(QByteArrayView utf8);

// As the report shows it: the locale's short date and time; a text that is
// no date as stored.
QString shown(const QString &storedText, const QLocale &locale = QLocale::system());

} // namespace SendTime
