// quorvel-sim: the simulated paging server for tests and the demo.
#include "DataFile.h"
#include "DataFileWatcher.h"
#include "SignalNotifier.h"
#include "SimulatedServer.h"
#include "base/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

void print(std::FILE *stream, const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stream);
    // Flushes after each line so the output reaches a pipe or log file at once.
    std::fflush(stream);
}

void logLine(const QString &line)
{
    print(stdout, QTime::currentTime().toString(u"HH:mm:ss") + u"  " + line);
}

struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
};

// HOST:PORT, with an IPv6 host in brackets ([::1]:1024).
std::optional<Endpoint> parseEndpoint(const QString &text)
{
    // The last colon separates the port, so an IPv6 host keeps its own colons. A missing colon, or
    // one at position 0, means there is no host.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    // Brackets are stripped only when both are present; for example, "[::1]:1024" gives host ::1
    // and port 1024.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    // "localhost" is mapped by hand, since QHostAddress parses only numeric addresses.
    const QHostAddress address =
        host == u"localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host);
    // Rejects a port that is not a number or is above 65535, and any host that is not an address.
    if (!ok || port > 65535 || address.isNull())
        return std::nullopt;
    return Endpoint{address, static_cast<quint16>(port)};
}

int writeDemoData(const QString &path)
{
    // An existing file is never overwritten, and that case returns exit code 1.
    if (QFileInfo::exists(path)) {
        print(stderr, QStringLiteral("quorvel-sim: %1 exists; not overwritten").arg(path));
        return 1;
    }
    QString error;
    if (!DataFile::save(path, DataSet::demo(), error)) {
        print(stderr, QStringLiteral("quorvel-sim: cannot write %1: %2").arg(path, error));
        return 1;
    }
    print(stdout, QStringLiteral("Wrote the demo data set to %1").arg(path));
    return 0;
}

QString describe(const DataSet &data)
{
    return QStringLiteral("list version %1, %2 recipients, %3 groups, %4 canned messages")
        .arg(data.version)
        .arg(data.recipients.size())
        .arg(data.groups.size())
        .arg(data.canned.size());
}

// Pages spread over January 2014, for a report of any length.
QList<ReportRecord> januaryReport(int rows)
{
    QList<ReportRecord> report;
    report.reserve(rows);
    const QDateTime start(QDate(2014, 1, 1), QTime(0, 0));
    // Rows are spread evenly over 30 days: 100 rows give 2592000 / 100 = 25920 s, or 7.2 hours,
    // between rows. std::max(rows, 1) avoids dividing by zero, and the one-second minimum means
    // rows past 2592000 run beyond the 30 days.
    const qint64 step = std::max<qint64>(1, 30LL * 24 * 3600 / std::max(rows, 1));
    for (int i = 0; i < rows; ++i) {
        report.append({QStringLiteral("Desk"), QStringLiteral("Ann Baker"),
                       start.addSecs(i * step).toString(u"yyyy-MM-dd HH:mm:ss"),
                       QStringLiteral("OK"), QStringLiteral("Report row %1").arg(i + 1)});
    }
    return report;
}

void connectLog(SimulatedServer &server)
{
    QObject::connect(
        &server, &SimulatedServer::frameAnswered,
        [](const QString &peer, const QString &summary) { logLine(peer + u"  " + summary); });
    QObject::connect(&server, &SimulatedServer::connectionDropped,
                     [](const QString &peer, const QString &reason) {
                         logLine(peer + u"  dropped: " + reason);
                     });
}

void connectWatcher(DataFileWatcher &watcher, SimulatedServer &server)
{
    // The server is the context object, so this connection ends if the server is destroyed first.
    QObject::connect(&watcher, &DataFileWatcher::dataChanged, &server,
                     [&server](const DataSet &data) {
                         server.setDataSet(data);
                         logLine(QStringLiteral("data reloaded: ") + describe(data));
                     });
    // A failed reload leaves the server running on its previous data.
    QObject::connect(&watcher, &DataFileWatcher::loadFailed, [](const QString &error) {
        print(stderr, QStringLiteral("warning: %1; keeping the previous data").arg(error));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-sim"));
    QCoreApplication::setApplicationVersion(Version::Text.toString());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated paging server for the Quorvel client (tests and demo)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Address and port to listen on (default 127.0.0.1:1024)."),
        QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:1024"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("Data file to serve, reloaded when it changes."),
        QStringLiteral("FILE"));
    const QCommandLineOption demoOption(
        QStringLiteral("write-demo-data"),
        QStringLiteral("Write the built-in demo data set to FILE and exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption reportOption(
        QStringLiteral("report-rows"),
        QStringLiteral("Start with N delivered pages from January 2014 in the report."),
        QStringLiteral("N"));
    parser.addOptions({listenOption, dataOption, demoOption, reportOption});
    parser.process(app);

    // Writing demo data ends the program before the listen address is checked.
    if (parser.isSet(demoOption))
        return writeDemoData(parser.value(demoOption));

    // --listen has a default, so this fails only on a bad value given by the user.
    const std::optional<Endpoint> endpoint = parseEndpoint(parser.value(listenOption));
    if (!endpoint) {
        print(stderr, QStringLiteral("quorvel-sim: --listen takes HOST:PORT, e.g. 127.0.0.1:1024"));
        // Exit code 2 marks a bad command line; 1 marks file or network errors.
        return 2;
    }

    SimulatedServer server;
    connectLog(server);
    if (parser.isSet(reportOption)) {
        bool isNumber = false;
        const int rows = parser.value(reportOption).toInt(&isNumber);
        if (!isNumber || rows < 0) {
            print(stderr, QStringLiteral("quorvel-sim: --report-rows takes a whole number"));
            return 2;
        }
        // Replaces the report before any client connects, so report queries can find these rows at
        // once.
        server.state().report = januaryReport(rows);
    }
    // Without --data the watcher stays null, and the server keeps the built-in demo data from
    // SimulatorState.
    std::unique_ptr<DataFileWatcher> watcher;
    if (parser.isSet(dataOption)) {
        watcher = std::make_unique<DataFileWatcher>(parser.value(dataOption));
        QString error;
        // The first load must succeed; later failed reloads only print a warning.
        if (!watcher->load(error)) {
            print(stderr, QStringLiteral("quorvel-sim: %1").arg(error));
            return 1;
        }
        // The first data set is applied directly; later changes arrive through connectWatcher.
        server.setDataSet(watcher->dataSet());
        connectWatcher(*watcher, server);
    }

    if (!server.listen(endpoint->address, endpoint->port)) {
        print(stderr, QStringLiteral("quorvel-sim: cannot listen on %1: %2")
                          .arg(parser.value(listenOption), server.errorString()));
        return 1;
    }
    logLine(QStringLiteral("listening on %1:%2; data %3: %4")
                .arg(server.serverAddress().toString())
                .arg(server.serverPort())
                .arg(watcher ? watcher->path() : QStringLiteral("built-in"))
                .arg(describe(server.state().data)));

    // SIGINT and SIGTERM stop the event loop. SIGHUP reloads the data file, and without a data
    // file it does nothing.
    SignalNotifier unixSignals({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&unixSignals, &SignalNotifier::received, [&](int number) {
        if (number != SIGHUP) {
            logLine(QStringLiteral("stopping"));
            QCoreApplication::quit();
        } else if (watcher) {
            logLine(QStringLiteral("SIGHUP: reading %1 again").arg(watcher->path()));
            watcher->reload();
        }
    });
    return QCoreApplication::exec();
}
