#include "base/Clock.h"
#include "base/Version.h"
#include "front/DataDirectory.h"
#include "front/DataDirectoryError.h"
#include "front/ScriptChannel.h"
#include "front/ServerDefaults.h"
#include "ui/ApplicationIdentity.h"
#include "ui/ClientWindows.h"
#include "ui/DesignFonts.h"
#include "ui/FirstStart.h"
#include "ui/FontConfigWarmUp.h"
#include "ui/MessageBoxMessenger.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString ProductName = u"Quorvel Client"_s;

void printError(const QString &text)
{
    std::fputs(qPrintable(u"quorvel-client: "_s + text + u'\n'), stderr);
}

// --help, --version and a command line that cannot be used answer without
// a display, so they work over ssh; everything else needs the windows.
bool needsWindows(int argc, char **argv, QCommandLineParser &parser)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool understood = parser.parse(arguments);
    return understood && !parser.isSet(u"help"_s) && !parser.isSet(u"help-all"_s) &&
           !parser.isSet(u"version"_s) && ServerDefaults::fromCommandLine(parser).error.isEmpty();
}

// The server a first start registers with: the command line's, else the
// workstation's defaults file over the built-in first fields.
void setUpFirstStart(ClientWindows &windows, const QCommandLineParser &parser)
{
    const std::optional<ClientIdentity> asked = ServerDefaults::fromCommandLine(parser).identity;
    const RegistrationFields built = windows.session.firstRegistration();
    const ClientIdentity server =
        asked ? *asked
              : ServerDefaults::fromFile(ServerDefaults::systemFile(),
                                         {built.serverIp, built.serverPort, built.clientId});
    if (FirstStart::apply(windows, server) == FirstStart::Outcome::RegistrationKept && asked)
        printError(u"this data directory has a registration already; --server changes nothing "
                   u"(change it in Setting)."_s);
}

void reportFailure(const QString &text)
{
    printError(text);
    // Without a screen nobody could close the box.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"offscreen" && platform != u"minimal")
        QMessageBox::critical(nullptr, ProductName, text);
}

// The language files installed with the program, found from its own folder.
QString installedDataDirectory()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral(QUORVEL_DATA_FROM_BINDIR));
}

// Makes the directory the command line chooses the current one, ready to
// work in, before the windows take it as their working directory.
bool enterDataDirectory(const QCommandLineParser &parser)
{
    try {
        const QString installed = installedDataDirectory();
        const DataDirectory::Ready ready = DataDirectory::ready(parser, installed);
        for (const QString &name : ready.notInstalled)
            printError(u"warning: %1 is not installed in %2; the directory goes without it"_s.arg(
                name, installed));
        if (ready.chosen && !QDir::setCurrent(ready.path))
            throw DataDirectoryError(u"Cannot enter the data directory %1."_s.arg(ready.path));
        return true;
    } catch (const DataDirectoryError &error) {
        reportFailure(error.text());
        return false;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // What the client writes holds recipients and page texts: the operator's alone.
    ::umask(077);
    ApplicationIdentity::apply();

    QCommandLineParser parser;
    parser.setApplicationDescription(u"The operator's desktop client of a LAN paging service."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(DataDirectory::options());
    parser.addOptions(ServerDefaults::options());
    const bool windows = needsWindows(argc, argv, parser);
    std::optional<FontConfigWarmUp> fonts;
    if (windows)
        fonts.emplace();
    const std::unique_ptr<QCoreApplication> app =
        windows ? std::make_unique<QApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    // Answers --help, --version and unknown options, and exits.
    parser.process(*app);
    if (const QString error = ServerDefaults::fromCommandLine(parser).error; !error.isEmpty()) {
        printError(error);
        return 1;
    }
    if (!windows)
        return 1;

    QApplication::setWindowIcon(ApplicationIdentity::windowIcon());
    if (!enterDataDirectory(parser))
        return 1;

    installDesignFontSubstitutions();
    MessageBoxMessenger messenger;
    SystemClock clock;
    fonts->wait();
    try {
        ClientWindows client(messenger, clock);
        // Scripts page through the running client; it listens once the session has started.
        ScriptChannel channel(client.session);
        if (!client.Form1.FormCreate()) {
            // No window will come for the boxes to stand over.
            for (const QString &text : messenger.takeWaiting())
                reportFailure(text);
            return 1;
        }
        client.Form1.show();
        // The boxes said while the window was being built come over it now.
        messenger.showOver(&client.Form1);
        setUpFirstStart(client, parser);
        return QApplication::exec();
    } catch (const std::exception &error) {
        // A fault of the program itself, such as a window missing a component.
        QMessageBox::critical(nullptr, ProductName, QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
