/*
 * Checks and converts what the operator typed in the registration window, with no session state.
 * firstProblem() decides whether fields may be sent, and trimmed() turns them into a Registration
 * using portNumber(). The remaining functions are lookups for the key rule, the per-language
 * placement and the version label.
 */
#include "registration/RegistrationRules.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RegistrationRules {

std::optional<quint16> portNumber(const QString &text)
{
    const QString digits = text.trimmed();
    // Only ASCII digits pass, so "+80", "8 0" or "-1" are rejected here, before toUInt.
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(),
                                         [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool converted = false;
    const uint value = digits.toUInt(&converted);
    // Leading zeros are accepted ("00080" is 80). "0" and "65536" fail the range, and digit
    // strings too long for a uint fail the conversion.
    if (!converted || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

bool isValidPort(int port)
{
    return port >= 1 && port <= 65535;
}

std::optional<Message> firstProblem(const Fields &fields)
{
    if (fields.serverIp.trimmed().isEmpty())
        return Messages::Msg18;
    if (fields.serverPort.trimmed().isEmpty())
        return Messages::Msg19;
    if (fields.clientId.trimmed().isEmpty())
        return Messages::Msg20;
    // Checked here: a port that cannot be used would send nothing, silently.
    if (!portNumber(fields.serverPort))
        return Messages::Msg23;
    return std::nullopt;
}

// The port falls back to 0 only for text portNumber() rejects, which firstProblem() has already
// ruled out.
Registration trimmed(const Fields &fields)
{
    return {fields.clientId.trimmed(), fields.serverIp.trimmed(),
            portNumber(fields.serverPort).value_or(0)};
}

// With a limit of 12, "  ABCDEFGHIJKL " trims to 12 characters and refuses any adding key, while
// erasing still works.
bool clientIdTakesKey(bool addsCharacter, const QString &clientIdText)
{
    return !addsCharacter || clientIdText.trimmed().size() < ClientIdLimit;
}

// No case folding: "english" or "ENGLISH" gets no placement.
std::optional<Placement> placementFor(const QString &language, const QString &productTitle)
{
    // Compared exactly: a language file's own section name gets no placement.
    if (language == u"English"_s)
        return Placement{productTitle + u" Register"_s, 99, 99, 145, 140};
    if (language == u"German"_s)
        return Placement{productTitle + u" registrieren"_s, 100, 100, 160, 140};
    if (language == u"Dutch"_s)
        return Placement{productTitle + u" registreren"_s, 105, 105, 175, 140};
    if (language == u"Italian"_s)
        return Placement{productTitle, 145, 105, 175, 160};
    return std::nullopt;
}

QString versionLabel(const QString &version)
{
    bool isNumber = false;
    const double number = version.toDouble(&isNumber);
    // For example "017" parses as 17, and 17 × 0.1 is 1.7000000000000002 in binary, which 15
    // significant digits print as 1.7. Text that is not a number is shown unchanged.
    return isNumber ? QLocale().toString(number * 0.1, 'g', 15) : version;
}

} // namespace RegistrationRules
