#pragma once

#include "base/Registration.h"
#include "lang/Messages.h"

#include <QString>

#include <optional>

// The rules of the registration window that need no session: what the
// operator typed and whether it may be sent, the client ID's key rule, and
// the per-language title and positions.
namespace RegistrationRules {

// At this many characters (blanks around them not counted) the client ID takes no more keys.
inline constexpr int ClientIdLimit = 12;

using Fields = RegistrationFields;
using Placement = RegistrationPlacement;

// The port as a number, or nothing when the text (blanks around it aside)
// is not a whole number from 1 to 65535.
std::optional<quint16> portNumber(const QString &text);
bool isValidPort(int port);

// The first reason not to send, checked in the order the operator reads the
// fields (Server IP, Server Port, Client ID), then the port's range.
std::optional<Message> firstProblem(const Fields &fields);

// What is sent and, once accepted, stored: the fields without surrounding
// blanks. Only for fields without a problem.
Registration trimmed(const Fields &fields);

// False when the client ID field must discard the key: it would add a
// character to a full field. Erasing, deleting and moving the cursor always work.
bool clientIdTakesKey(bool addsCharacter, const QString &clientIdText);

// The list version as the operator reads it: 017 is 1.7, in the locale's number form.
QString versionLabel(const QString &version);

// Title and positions for a language, or nothing for a language without its own.
std::optional<Placement> placementFor(const QString &language, const QString &productTitle);

} // namespace RegistrationRules
