/*
 * Finds the server an unregistered workstation starts from, in two ways: the command line's
 * --server and --client-id, parsed into a ClientIdentity or an error sentence, and an INI file
 * whose Server group lays address and port over a fallback identity. Both give the port as a
 * string. The command line yields an identity only when --server is set.
 */
#include "front/ServerDefaults.h"

#include "lang/BoundedFile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString ServerOption = u"server"_s;
const QString ClientIdOption = u"client-id"_s;

} // namespace

QString ServerDefaults::systemFile()
{
    // QUORVEL_SYSCONF_DIR is a string literal from the build, joined to the rest of the path at
    // compile time.
    return QStringLiteral(QUORVEL_SYSCONF_DIR "/quorvel-client/defaults.ini");
}

QList<QCommandLineOption> ServerDefaults::options()
{
    return {
        QCommandLineOption(ServerOption,
                           u"On a data directory without a registration: fill the registration "
                           u"window with this server."_s,
                           u"HOST:PORT"_s),
        QCommandLineOption(ClientIdOption,
                           u"With --server: register at once under this client ID."_s, u"ID"_s),
    };
}

ServerDefaults::CommandLine ServerDefaults::fromCommandLine(const QCommandLineParser &parser)
{
    // Without --server nothing is asked for, unless --client-id stands alone, which is an error.
    if (!parser.isSet(ServerOption)) {
        if (parser.isSet(ClientIdOption))
            return {std::nullopt, u"--client-id needs --server HOST:PORT."_s};
        return {};
    }
    std::optional<ClientIdentity> identity = parseServer(parser.value(ServerOption));
    if (!identity)
        return {std::nullopt,
                u"--server takes HOST:PORT with a port from 1 to 65535, e.g. 192.168.1.10:1024; "
                u"not \"%1\"."_s.arg(parser.value(ServerOption))};
    // An absent --client-id gives an empty ID.
    identity->clientId = parser.value(ClientIdOption);
    return {identity, {}};
}

std::optional<ClientIdentity> ServerDefaults::parseServer(const QString &text)
{
    // The last colon splits, so an IPv6 address keeps its own colons: "[::1]:1024" gives host
    // "::1" and port "1024". No colon, or one at the start, leaves no host.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon).trimmed();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool isNumber = false;
    // The port is written back by QString::number, so "01024" becomes "1024".
    const uint port = text.mid(colon + 1).toUInt(&isNumber);
    if (host.isEmpty() || !isNumber || port == 0 || port > 65535)
        return std::nullopt;
    return ClientIdentity{host, QString::number(port), {}};
}

ClientIdentity ServerDefaults::fromFile(const QString &path, const ClientIdentity &fallback)
{
    ClientIdentity identity = fallback;
    // Bounded as the language file is: the workstation's defaults are a few lines.
    const QFileInfo info(path);
    // A missing path, a directory or a file over BoundedFile::MaxSize gives back `fallback` whole.
    if (!info.isFile() || info.size() > BoundedFile::MaxSize)
        return identity;
    const QSettings file(path, QSettings::IniFormat);
    const QString address = file.value(u"Server/Address"_s).toString().trimmed();
    const QString port = file.value(u"Server/Port"_s).toString().trimmed();
    // Blank values count as absent; the client ID always comes from `fallback`.
    if (!address.isEmpty())
        identity.serverIp = address;
    if (!port.isEmpty())
        identity.serverPort = port;
    return identity;
}
