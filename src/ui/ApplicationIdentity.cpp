#include "ui/ApplicationIdentity.h"

#include "base/Version.h"
#include "lang/Messages.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace ApplicationIdentity {

void apply()
{
    // The name also names the per-user data directory (~/.local/share/quorvel-client).
    QCoreApplication::setApplicationName(u"quorvel-client"_s);
    QGuiApplication::setApplicationDisplayName(Messages::ProductTitle.defaultString());
    QCoreApplication::setApplicationVersion(Version::Text.toString());
    QGuiApplication::setDesktopFileName(u"example.quorvel.client"_s);
}

} // namespace ApplicationIdentity
