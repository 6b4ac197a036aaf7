#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;
struct Language;

// Qt's own texts (file dialogs, message box buttons, the calendar, context
// menus) in the language the operator selected, from Qt's installed
// translations; English needs none.
class QtTranslations final {
public:
    QtTranslations();
    ~QtTranslations();
    Q_DISABLE_COPY_MOVE(QtTranslations)

    // Replaces the texts of the previous selection. False when this
    // language's translation is not installed (Qt then speaks English).
    bool select(const Language &language);

    // The locale that goes with a language: the system's own when it is of
    // that language (its region's forms are kept), else the language's.
    static QLocale localeFor(const Language &language);

private:
    std::unique_ptr<QTranslator> m_translator;
};
