/*
 * Starts the simulator, quorvel-page and the client window from program paths fixed at build time.
 * A benchmark first creates a Simulator, whose address registerDirectory passes to quorvel-page,
 * then starts windows on directories already registered.
 */
#include "ClientProcesses.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 makes the system choose a free port; the probe stops listening when it goes out of
    // scope, leaving the port for the simulator.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

} // namespace

namespace ClientProcesses {

QString pageProgram()
{
    return QStringLiteral(QUORVEL_PAGE_BINARY);
}

Simulator::Simulator(const QStringList &arguments)
    : m_port(freePort())
{
    m_process.start(QStringLiteral(QUORVEL_SIM_BINARY),
                    QStringList{u"--listen"_s, address()} + arguments);
    // The simulator's first output within 30 s is taken as the sign that it is up.
    if (!m_process.waitForReadyRead(30000))
        qFatal("quorvel-sim did not start");
}

Simulator::~Simulator()
{
    m_process.terminate();
    m_process.waitForFinished();
}

QString Simulator::address() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

QByteArray Simulator::takeLog()
{
    // Waits up to 100 ms for output still on its way; the result is empty if none arrives.
    m_process.waitForReadyRead(100);
    return m_process.readAllStandardOutput();
}

void registerDirectory(const QString &directory, const Simulator &simulator,
                       const QString &clientId)
{
    const int status = QProcess::execute(
        pageProgram(), {u"--data-dir"_s, directory, u"-q"_s, u"--register"_s, u"--server"_s,
                        simulator.address(), u"--client-id"_s, clientId});
    if (status != 0)
        qFatal("cannot register %s", qPrintable(directory));
}

std::unique_ptr<QProcess> startWindow(const QString &directory)
{
    auto window = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    window->setProcessEnvironment(environment);
    window->setWorkingDirectory(directory);
    window->start(QStringLiteral(QUORVEL_CLIENT_BINARY), {});
    // Polls up to 100 times at 100 ms, about 10 s, for the window's socket file, and carries on
    // even if it never appears.
    for (int i = 0; i < 100 && !QFileInfo::exists(QDir(directory).filePath(u"Client.mdb.sock"_s));
         ++i)
        QThread::msleep(100);
    QThread::msleep(500); // its sign-on and lists
    return window;
}

} // namespace ClientProcesses
