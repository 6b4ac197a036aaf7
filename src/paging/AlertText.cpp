#include "paging/AlertText.h"

#include "paging/MessageText.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// German first, so that umlauts become two letters rather than lose their
// dots; then any script to Latin letters, then Latin to ASCII.
constexpr char16_t SpellingRules[] = u":: de-ASCII; :: Any-Latin; :: Latin-ASCII; \u20AC > EUR;";

const icu::Transliterator *asciiSpelling()
{
    // Built once: compiling the rules costs more than spelling a page.
    static const std::unique_ptr<icu::Transliterator> spelling = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        std::unique_ptr<icu::Transliterator> built(icu::Transliterator::createFromRules(
            u"quorvel-page-ascii", icu::UnicodeString(SpellingRules), UTRANS_FORWARD, where,
            status));
        return U_SUCCESS(status) ? std::move(built) : nullptr;
    }();
    return spelling.get();
}

bool isAscii(QStringView text)
{
    for (const QChar character : text)
        if (character.unicode() > 0x7F)
            return false;
    return true;
}

QString spelledInAscii(const QString &text)
{
    const icu::Transliterator *spelling = asciiSpelling();
    if (isAscii(text) || !spelling)
        return text;
    icu::UnicodeString unicode(reinterpret_cast<const UChar *>(text.utf16()),
                               static_cast<int32_t>(text.size()));
    spelling->transliterate(unicode);
    return QString(reinterpret_cast<const QChar *>(unicode.getBuffer()), unicode.length());
}

QString breaksAsBlanks(QStringView text)
{
    QString joined;
    joined.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        if (character == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue; // CRLF is one break: its LF makes the blank
        joined.append(character == u'\r' || character == u'\n' || character == u'\t' ? QChar(u' ')
                                                                                     : character);
    }
    return joined;
}

} // namespace

namespace AlertText {

QString toPageText(QStringView text)
{
    return MessageText::filtered(spelledInAscii(breaksAsBlanks(text)));
}

} // namespace AlertText
