/*
 * Installs Qt's own qtbase translations for the chosen language and picks the locale to format
 * with. At most one translator is installed; select replaces it and the destructor removes it.
 */
#include "ui/QtTranslations.h"

#include "lang/Languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QLocale QtTranslations::localeFor(const Language &language)
{
    const QLocale own(language.localeName.toString());
    const QLocale system = QLocale::system();
    // The system locale is kept when it speaks the same language, so its regional formats stay;
    // English also keeps the C locale.
    const bool systemSpeaksIt =
        system.language() == own.language() ||
        (own.language() == QLocale::English && system.language() == QLocale::C);
    return systemSpeaksIt ? system : own;
}

bool QtTranslations::select(const Language &language)
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // English needs no translator, and a failed load leaves none installed.
    if (language.localeName == u"en")
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(language.localeName.toString()), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}
