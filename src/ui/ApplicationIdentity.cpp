#include "ui/ApplicationIdentity.h"

#include "base/Version.h"

#include <QGuiApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

namespace ApplicationIdentity {

void apply()
{
    // The name also names the per-user data directory (~/.local/share/quorvel-client)
    // and is the windows' X11 class, by which the task bar finds the desktop
    // entry and its name, "Quorvel Client". No display name: Qt would append
    // it to every window title.
    QCoreApplication::setApplicationName(u"quorvel-client"_s);
    QCoreApplication::setApplicationVersion(Version::Text.toString());
    QGuiApplication::setDesktopFileName(u"example.quorvel.client"_s);
}

QIcon windowIcon()
{
    // Each picture is decoded at start, and the window manager is given none
    // larger than 128 pixels: a 256-pixel one only slowed the start, by about
    // as much as all the others together. The desktop menu and launchers
    // take their large pictures from the installed icon theme.
    QIcon icon;
    for (const int size : {QUORVEL_WINDOW_ICON_SIZES})
        icon.addFile(u":/icons/%1x%1/apps/quorvel-client.png"_s.arg(size), QSize(size, size));
    return icon;
}

} // namespace ApplicationIdentity
