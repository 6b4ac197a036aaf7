#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The date-time forms a locale writes, as a send time may come in them: the
// locale's short and long date, each followed by its time with and without
// seconds, in 12 and in 24 hours, or alone. Digits may come with or without
// leading zeros, and a year with two digits or four.
class SendTimeForms final {
public:
    explicit SendTimeForms(const QLocale &locale);

    // The forms of `locale`, made once per locale.
    static const SendTimeForms &of(const QLocale &locale);

    // The wall-clock date and time the text gives in one of the forms, or nothing.
    std::optional<QDateTime> read(const QString &text) const;

    struct Form {
        QString format;
        bool twoDigitYear = false;
        bool yearFirst = false;
    };
    const QList<Form> &forms() const { return m_forms; }

private:
    void addDate(const QString &dateFormat, const QStringList &timeFormats,
                 const QString &separator);

    QLocale m_locale;
    QList<Form> m_forms;
};
