// An alert storm: 20 quorvel-page calls started at once against quorvel-sim,
// standalone (no window in the directory) and through a running window
// (offscreen), each against the same 20 pages sent one after another, in
// alternating rounds. Prints the wall time of each, the pages the
// simulator took, and the ratio of at once to one after another.
#include "AlternatingRounds.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Pages = 20;

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

QStringList pageArguments(const QString &directory, int number)
{
    return {u"--data-dir"_s, directory,   u"-q"_s, u"-t"_s,
            u"Ann Baker"_s,  u"--wait"_s, u"30"_s, u"Storm alert %1"_s.arg(number)};
}

// Runs `calls` quorvel-page processes, all at once or one after another;
// returns the milliseconds and counts the calls that exited 0.
double storm(const QString &directory, bool atOnce, int &succeeded)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> calls;
    succeeded = 0;
    const auto finish = [&succeeded](QProcess &call) {
        if (!call.waitForFinished(120000))
            call.kill();
        succeeded += call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0;
    };
    for (int i = 0; i < Pages; ++i) {
        calls.push_back(std::make_unique<QProcess>());
        calls.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        calls.back()->start(QStringLiteral(QUORVEL_PAGE_BINARY), pageArguments(directory, i));
        if (!atOnce)
            finish(*calls.back());
    }
    if (atOnce)
        for (const std::unique_ptr<QProcess> &call : calls)
            finish(*call);
    return double(timer.nsecsElapsed()) / 1e6;
}

class Simulator {
public:
    Simulator()
        : m_port(freePort())
    {
        m_process.start(QStringLiteral(QUORVEL_SIM_BINARY),
                        {u"--listen"_s, u"127.0.0.1:%1"_s.arg(m_port)});
        if (!m_process.waitForReadyRead(10000))
            qFatal("quorvel-sim did not start");
    }
    ~Simulator()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    QString address() const { return u"127.0.0.1:%1"_s.arg(m_port); }
    // Pages the simulator has taken since the last call.
    int pagesTaken()
    {
        m_process.waitForReadyRead(100);
        const QByteArray log = m_process.readAllStandardOutput();
        return static_cast<int>(log.count(": page to "));
    }

private:
    quint16 m_port;
    QProcess m_process;
};

void registerDirectory(const QString &directory, const Simulator &simulator, const QString &id)
{
    const int status =
        QProcess::execute(QStringLiteral(QUORVEL_PAGE_BINARY),
                          {u"--data-dir"_s, directory, u"-q"_s, u"--register"_s, u"--server"_s,
                           simulator.address(), u"--client-id"_s, id});
    if (status != 0)
        qFatal("cannot register %s", qPrintable(directory));
}

// The client window on a registered directory, offscreen, until it answers scripts.
std::unique_ptr<QProcess> startWindow(const QString &directory)
{
    auto window = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    window->setProcessEnvironment(environment);
    window->setWorkingDirectory(directory);
    window->start(QStringLiteral(QUORVEL_CLIENT_BINARY), {});
    for (int i = 0; i < 100 && !QFileInfo::exists(QDir(directory).filePath(u"Client.mdb.sock"_s));
         ++i)
        QThread::msleep(100);
    QThread::msleep(500); // its sign-on and lists
    return window;
}

void report(const char *label, const QList<double> &figures, const char *unit = "ms")
{
    Spread::of(figures).print(label, unit);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Simulator simulator;
    QTemporaryDir standalone;
    QTemporaryDir windowed;
    registerDirectory(standalone.path(), simulator, u"STORM1"_s);
    registerDirectory(windowed.path(), simulator, u"STORM2"_s);
    const std::unique_ptr<QProcess> window = startWindow(windowed.path());
    simulator.pagesTaken();

    struct Kind {
        const char *name;
        QString directory;
        bool atOnce;
    };
    const QList<Kind> kinds{{"standalone, at once", standalone.path(), true},
                            {"standalone, one after another", standalone.path(), false},
                            {"through the window, at once", windowed.path(), true},
                            {"through the window, one after another", windowed.path(), false}};
    AlternatingRounds rounds;
    QList<int> fewestSucceeded(kinds.size(), Pages);
    QList<int> fewestTaken(kinds.size(), Pages);
    for (qsizetype k = 0; k < kinds.size(); ++k) {
        rounds.add([&, k] {
            int succeeded = 0;
            const double ms = storm(kinds.at(k).directory, kinds.at(k).atOnce, succeeded);
            fewestSucceeded[k] = std::min(fewestSucceeded[k], succeeded);
            fewestTaken[k] = std::min(fewestTaken[k], simulator.pagesTaken());
            return ms;
        });
    }
    const int roundCount = AlternatingRounds::roundCount();
    rounds.run(roundCount);

    std::printf("bench_page_storm: %d pages, %d rounds; wall time of all %d calls\n", Pages,
                roundCount, Pages);
    for (qsizetype k = 0; k < kinds.size(); ++k) {
        report(kinds.at(k).name, rounds.figures(int(k)));
        std::printf("    fewest in a round: %d of %d exited 0, %d of %d taken by the server\n",
                    fewestSucceeded.at(k), Pages, fewestTaken.at(k), Pages);
    }
    report("ratio at once / one after another, standalone",
           Spread::ratios(rounds.figures(0), rounds.figures(1)), " x");
    report("ratio at once / one after another, window",
           Spread::ratios(rounds.figures(2), rounds.figures(3)), " x");
    window->terminate();
    window->waitForFinished();
    return 0;
}
