/*
 * Switches the interface to a chosen language: it records the language in the state, updates the
 * view's check mark and captions, reads that language's product title, stores the choice in the
 * language file, then sets the window title and the control placements. It also turns the stored
 * name back into a language and builds the main window title.
 */
#include "lang/LanguageSwitch.h"

#include "base/Version.h"
#include "lang/LangFile.h"
#include "lang/LanguageState.h"
#include "lang/LanguageView.h"
#include "lang/Languages.h"
#include "lang/Messages.h"

using namespace Qt::StringLiterals;

namespace LanguageSwitch {

void select(LanguageState &state, const LangFile &file, const Language &language,
            LanguageView &view)
{
    state.CurrentLanguage = language.name.toString();
    state.FromWord = language.fromWord.toString();
    view.checkLanguage(state.CurrentLanguage);
    view.applyCaptions(state.CurrentLanguage);
    const QString productTitle =
        file.readValue(state.CurrentLanguage, Messages::ProductTitle.keyString(),
                       Messages::ProductTitle.defaultString());
    // If this write throws, the title, placements and layout stay as they were, although the
    // captions have already switched.
    file.writeValue(u"Setting"_s, u"Language"_s, state.CurrentLanguage);
    // Taken over only once the choice is stored: the box that reports a
    // failed write still carries the title the operator had.
    state.ProductTitle = productTitle;
    view.setMainTitle(mainWindowTitle(productTitle));
    view.applyPlacements(Languages::placements(language));
    view.settleLayout();
}

const Language *startupLanguage(const LanguageState &state)
{
    // The match is case-sensitive, so a stored "english" gives nullptr.
    return Languages::find(state.CurrentLanguage);
}

QString mainWindowTitle(const QString &productTitle, const QLocale &locale)
{
    // The 'g' format keeps up to 15 significant digits, and the locale chooses the decimal
    // separator, so German shows a comma.
    return productTitle + u" V"_s + locale.toString(Version::TitleNumber, 'g', 15);
}

} // namespace LanguageSwitch
