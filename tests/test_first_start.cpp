// A workstation set up in one step: the command line's --server and
// --client-id and the system-wide defaults file, what they fill in or
// register on a data directory without a registration, and that a stored
// registration stays; and a command line the client cannot use, reported
// before any display is needed.
#include "RecordedServer.h"
#include "SimulatedServer.h"
#include "WindowsFixture.h"
#include "front/ServerDefaults.h"
#include "ui/FirstStart.h"

#include <QCommandLineParser>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Client : WindowsFixture {
    explicit Client(std::optional<quint16> storedPort)
    {
        if (storedPort)
            seed(Registration{u"DESK01"_s, u"127.0.0.1"_s, *storedPort}, u"010"_s);
        createWindows();
        form().show();
    }
    // Reads the text of a line edit on the fmRegSer form, found by its object name.
    QString field(const QString &name)
    {
        return windows->fmRegSer().component<QLineEdit>(name)->text();
    }
};

// Parses only the server options. A parse error comes back as a CommandLine with no identity and
// the parser's message, so bad syntax and bad values reach callers the same way.
ServerDefaults::CommandLine parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOptions(ServerDefaults::options());
    if (!parser.parse(QStringList{u"quorvel-client"_s} + arguments))
        return {std::nullopt, parser.errorText()};
    return ServerDefaults::fromCommandLine(parser);
}

// The client started without any display: no X server, no platform chosen.
QProcess *startHeadless(const QStringList &arguments, QObject *parent)
{
    // The process is parented to the caller, so it is deleted together with the test object.
    auto *process = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these variables removed Qt has no display to find, so the client passes only if it
    // reports and exits before it needs one.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(QUORVEL_CLIENT_BINARY), arguments);
    return process;
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedServer> m_server;
    std::unique_ptr<QSignalSpy> m_frames;

    // Frames the simulated server has received so far, decoded from the spy on each call.
    QList<ClientFrame> frames() const { return RecordedServer::received(*m_frames); }
    // An identity that points at the simulated server on loopback, with its port as text and the
    // given client id, or none.
    ClientIdentity simulator(const QString &clientId = {}) const
    {
        return {u"127.0.0.1"_s, QString::number(m_server->serverPort()), clientId};
    }

private Q_SLOTS:
    // Each test gets a fresh simulated server and frame spy, so frames() never holds another
    // test's traffic.
    void init() { QVERIFY(RecordedServer::start(m_server, m_frames)); }
    void cleanup() { RecordedServer::stop(m_server, m_frames); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("ip"); // empty: no server asked for
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("none")          << QStringList{} << QString() << QString() << QString() << false;
        QTest::newRow("server")        << QStringList{u"--server"_s, u"10.0.0.5:1024"_s} << u"10.0.0.5"_s << u"1024"_s << QString() << false;
        QTest::newRow("with id")       << QStringList{u"--server=pager.lan:2000"_s, u"--client-id"_s, u"DESK07"_s} << u"pager.lan"_s << u"2000"_s << u"DESK07"_s << false;
        // The brackets around an IPv6 address are removed, giving ::1.
        QTest::newRow("IPv6")          << QStringList{u"--server"_s, u"[::1]:1024"_s} << u"::1"_s << u"1024"_s << QString() << false;
        QTest::newRow("no port")       << QStringList{u"--server"_s, u"10.0.0.5"_s} << QString() << QString() << QString() << true;
        QTest::newRow("no host")       << QStringList{u"--server"_s, u":1024"_s} << QString() << QString() << QString() << true;
        // Port 0 is refused here and 65536 in the next row, so only ports 1 to 65535 are accepted.
        QTest::newRow("port 0")        << QStringList{u"--server"_s, u"10.0.0.5:0"_s} << QString() << QString() << QString() << true;
        QTest::newRow("port too big")  << QStringList{u"--server"_s, u"10.0.0.5:65536"_s} << QString() << QString() << QString() << true;
        // A client id without a server is refused.
        QTest::newRow("id alone")      << QStringList{u"--client-id"_s, u"DESK07"_s} << QString() << QString() << QString() << true;
        // clang-format on
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, clientId);
        QFETCH(bool, refused);
        const ServerDefaults::CommandLine asked = parse(arguments);
        // An error text is present exactly for refused rows, and an identity exactly where an
        // address is expected, so refused rows carry no identity.
        QCOMPARE(!asked.error.isEmpty(), refused);
        QCOMPARE(asked.identity.has_value(), !ip.isEmpty());
        if (asked.identity) {
            QCOMPARE(asked.identity->serverIp, ip);
            QCOMPARE(asked.identity->serverPort, port);
            QCOMPARE(asked.identity->clientId, clientId);
        }
    }

    void defaultsFile()
    {
        const ClientIdentity builtIn{u"127.0.0.1"_s, u"1024"_s, {}};
        WorkingDirectory directory;
        const QString path = directory.filePath(u"defaults.ini"_s);
        // No file exists at the path yet, so the built-in identity comes back unchanged.
        QCOMPARE(ServerDefaults::fromFile(path, builtIn).serverIp, builtIn.serverIp);
        // As shipped: everything commented out.
        QFile shipped(QStringLiteral(QUORVEL_SHIPPED_DEFAULTS));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        directory.write(u"defaults.ini"_s, shipped.readAll());
        ClientIdentity read = ServerDefaults::fromFile(path, builtIn);
        QCOMPARE(read.serverIp, builtIn.serverIp);
        QCOMPARE(read.serverPort, builtIn.serverPort);
        directory.write(u"defaults.ini"_s, "[Server]\nAddress=192.168.7.7\nPort=2024\n");
        read = ServerDefaults::fromFile(path, builtIn);
        QCOMPARE(read.serverIp, u"192.168.7.7"_s);
        QCOMPARE(read.serverPort, u"2024"_s);
        // With only Address given, the port keeps the built-in 1024.
        directory.write(u"defaults.ini"_s, "[Server]\nAddress=pager\n");
        read = ServerDefaults::fromFile(path, builtIn);
        QCOMPARE(read.serverIp, u"pager"_s);
        QCOMPARE(read.serverPort, u"1024"_s);
        // Larger than any language file may be: not read at all.
        directory.write(u"defaults.ini"_s,
                        "[Server]\nAddress=192.168.7.7\n" + QByteArray(5 * 1024 * 1024, ';'));
        // Although Address comes first, the 5 MiB file is ignored as a whole and the built-in
        // address comes back.
        QCOMPARE(ServerDefaults::fromFile(path, builtIn).serverIp, builtIn.serverIp);
    }

    void serverFillsTheFieldsOfAFirstStart()
    {
        Client client(std::nullopt);
        // An identity without a client id only fills the registration fields: the outcome is
        // Filled, not Registering.
        QCOMPARE(FirstStart::apply(*client.windows, {u"10.1.2.3"_s, u"2000"_s, {}}),
                 FirstStart::Outcome::Filled);
        client.windows->fmRegSer().open();
        QCOMPARE(client.field(u"txtIP"_s), u"10.1.2.3"_s);
        QCOMPARE(client.field(u"edtPort"_s), u"2000"_s);
        QCOMPARE(client.field(u"edtClientID"_s), QString());
        // Nothing went out: the first frame the server sees is the operator's Register.
        client.windows->fmRegSer().component<QLineEdit>(u"txtIP"_s)->setText(u"127.0.0.1"_s);
        client.windows->fmRegSer()
            .component<QLineEdit>(u"edtPort"_s)
            ->setText(QString::number(m_server->serverPort()));
        client.windows->fmRegSer().component<QLineEdit>(u"edtClientID"_s)->setText(u"NEW01"_s);
        client.windows->fmRegSer().btnRegister();
        QTRY_VERIFY(!frames().isEmpty());
        QCOMPARE(frames().first().type, 'R');
        QCOMPARE(frames().first().clientId, u"NEW01"_s);
    }

    void clientIdRegistersAtOnce()
    {
        Client client(std::nullopt);
        // With a client id, apply registers with the simulator at once.
        QCOMPARE(FirstStart::apply(*client.windows, simulator(u"DESK07"_s)),
                 FirstStart::Outcome::Registering);
        QTRY_VERIFY(!frames().isEmpty());
        QCOMPARE(frames().first().type, 'R');
        // The first frame the server receives must be a Register with flag '1' and the given
        // client id.
        QCOMPARE(frames().first().registrationFlag, '1');
        QCOMPARE(frames().first().clientId, u"DESK07"_s);
        QTRY_COMPARE(client.messenger.lastText(), u"Register Success!"_s);
        // The stored registration keeps the id and the simulator's port, now as a number.
        const std::optional<Registration> stored = client.session().storedRegistration();
        QVERIFY(stored);
        QCOMPARE(stored->clientName, u"DESK07"_s);
        QCOMPARE(stored->serverPort, m_server->serverPort());
    }

    void storedRegistrationStays()
    {
        // Seeded with a registration for the simulator, the client signs on as it starts, before
        // apply is called.
        Client client(m_server->serverPort());
        QTRY_VERIFY(!frames().isEmpty()); // the sign-on
        const qsizetype signOn = frames().size();
        // An identity with another address, port and id is ignored, and apply reports the
        // registration kept.
        QCOMPARE(FirstStart::apply(*client.windows, {u"10.9.9.9"_s, u"9"_s, u"OTHER"_s}),
                 FirstStart::Outcome::RegistrationKept);
        client.windows->fmRegSer().open();
        QCOMPARE(client.field(u"txtIP"_s), u"127.0.0.1"_s);
        QCOMPARE(client.field(u"edtClientID"_s), u"DESK01"_s);
        QCOMPARE(client.session().storedRegistration()->clientName, u"DESK01"_s);
        QVERIFY(frames().size() >= signOn);
        // No frame at any point carries OTHER: every frame is from DESK01.
        for (const ClientFrame &frame : frames())
            QCOMPARE(frame.clientId, u"DESK01"_s);
    }

    void unusableCommandLineNeedsNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // part of what it prints
        // clang-format off
        QTest::newRow("unknown option") << QStringList{u"--bogus"_s} << 1 << u"Unknown option 'bogus'"_s;
        QTest::newRow("bad server")     << QStringList{u"--server"_s, u"pager"_s} << 1 << u"--server takes HOST:PORT"_s;
        QTest::newRow("id alone")       << QStringList{u"--client-id"_s, u"X"_s} << 1 << u"--client-id needs --server"_s;
        QTest::newRow("help")           << QStringList{u"--help"_s} << 0 << u"--server <HOST:PORT>"_s;
        QTest::newRow("version")        << QStringList{u"--version"_s} << 0 << u"quorvel-client 1."_s;
        // clang-format on
    }
    void unusableCommandLineNeedsNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QProcess *process = startHeadless(arguments, this);
        // Gives the client up to 30 seconds to exit by itself.
        QVERIFY(process->waitForFinished(30000));
        // Output is read from both channels, because help and version may go to standard output
        // and errors to standard error.
        const QString printed = QString::fromLocal8Bit(process->readAllStandardOutput() +
                                                       process->readAllStandardError());
        // A normal exit with the expected status rules out a crash. Help and version exit with 0,
        // refused command lines with 1.
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), status);
        QVERIFY2(printed.contains(output), qPrintable(printed));
    }

    void simulatorTellsItsVersion()
    {
        QProcess process;
        // The simulator, asked only for its version, must print its name and major version 1.
        process.start(QStringLiteral(QUORVEL_SIM_BINARY), {u"--version"_s});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QString::fromLocal8Bit(process.readAllStandardOutput())
                    .startsWith(u"quorvel-sim 1."_s));
    }
};

// QTEST_MAIN creates a full application, which the client's windows need.
QTEST_MAIN(TestFirstStart)
#include "test_first_start.moc"
