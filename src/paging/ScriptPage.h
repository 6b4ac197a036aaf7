#pragma once

#include "paging/PageSender.h"

#include <QString>
#include <QStringList>

#include <functional>

class Notifier;

// A script's page as the send panel would hold it: each name found in its
// stored list (NameMatch), the texts spelled as a page carries them
// (AlertText) and held to the rules every page meets. A message longer than
// a page is refused unless the script lets it be cut.
namespace ScriptPage {

// The stored names of the groups (true) or of the persons (false), read
// when a name of that kind is to be found.
using StoredNames = std::function<QStringList(bool groups)>;

// The draft, or the first problem in the order a script hears it: no
// recipient, the message, the sender, then each name in the order given.
ScriptPageDraft draft(const ScriptPageRequest &request, const StoredNames &stored,
                      const QString &clientId, const Notifier &texts);

} // namespace ScriptPage
