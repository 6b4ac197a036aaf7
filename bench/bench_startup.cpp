// Start-up: from starting the process to the main window mapped on the
// screen, against a bare Qt window (QApplication and one QWidget) on the same
// display. Each round starts a fresh process of each kind, alternating; the
// client works in a data directory holding the shipped language files (as
// old as an operator's that has not been touched for a day) and a fresh
// Client.mdb. Printed: min/median/max of each and the median ratio.
//
// Run under the display to measure (xvfb-run -a for a headless machine).
#include "Spread.h"
#include "app/Clock.h"
#include "app/StderrMessenger.h"
#include "ui/ClientWindows.h"
#include "ui/DesignFonts.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 15;

// With QUORVEL_BENCH_STAGES set, a child prints when each stage of its start ended.
void stage(const char *name)
{
    static QElapsedTimer sinceStart;
    if (!sinceStart.isValid())
        sinceStart.start();
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_STAGES"))
        std::fprintf(stderr, "%-14s %6.1f ms\n", name, double(sinceStart.nsecsElapsed()) / 1e6);
}

// Says "mapped" and quits once the window is exposed.
int runUntilMapped(QApplication &app, QWidget &window)
{
    window.show();
    stage("shown");
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            stage("mapped");
            std::puts("mapped");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    poll.start();
    return QApplication::exec();
}

int child(int argc, char *argv[], const QString &kind, const QString &directory)
{
    stage("process");
    QApplication app(argc, argv);
    stage("application");
    if (kind == u"bare") {
        QWidget window;
        window.resize(640, 480);
        return runUntilMapped(app, window);
    }
    QDir::setCurrent(directory);
    installDesignFontSubstitutions();
    StderrMessenger messenger;
    SystemClock clock;
    ClientWindows windows(messenger, clock, {.discoveryPort = 0});
    stage("windows built");
    if (!windows.Form1.FormCreate())
        return 1;
    stage("FormCreate");
    return runUntilMapped(app, windows.Form1);
}

// Processor time (user and system) of the children that have ended, in ms.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Start {
    double wallMs;
    double cpuMs;
};

Start startOnce(const QString &program, const QString &kind, const QString &directory)
{
    const double cpuBefore = childrenCpuMs();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {u"--child"_s, kind, directory});
    while (process.waitForReadyRead(10000)) {
        if (process.readAll().contains("mapped"))
            break;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(10000);
    return {ms, childrenCpuMs() - cpuBefore};
}

bool prepare(const QString &directory)
{
    for (const QString &name : {u"Language.ini"_s, u"DefLang.dat"_s}) {
        const QString target = QDir(directory).filePath(name);
        if (!QFile::copy(QStringLiteral(QUORVEL_DATA_DIR "/") + name, target))
            return false;
        QFile file(target);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                              QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArrayView(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication app(argc, argv);
    QTemporaryDir directory;
    if (!directory.isValid() || !prepare(directory.path())) {
        std::fprintf(stderr, "cannot prepare the data directory\n");
        return 1;
    }
    const QString program = QCoreApplication::applicationFilePath();
    // One of each first, unmeasured: the disk cache and the fonts warmed.
    startOnce(program, u"client"_s, directory.path());
    startOnce(program, u"bare"_s, directory.path());
    QList<double> client;
    QList<double> bare;
    QList<double> ratios;
    QList<double> clientCpu;
    QList<double> bareCpu;
    QList<double> cpuRatios;
    const auto run = [&](const QString &kind) {
        const Start start = startOnce(program, kind, directory.path());
        (kind == u"client" ? client : bare).append(start.wallMs);
        (kind == u"client" ? clientCpu : bareCpu).append(start.cpuMs);
    };
    for (int round = 0; round < Rounds; ++round) {
        // Alternating which goes first, so a drift in the machine's load
        // falls on both alike.
        if (round % 2 == 0) {
            run(u"client"_s);
            run(u"bare"_s);
        } else {
            run(u"bare"_s);
            run(u"client"_s);
        }
        ratios.append(client.last() / bare.last());
        cpuRatios.append(clientCpu.last() / bareCpu.last());
    }
    const auto print = [](const char *what, const QList<double> &values) {
        const Spread s = Spread::of(values);
        std::printf("  %-24s %7.1f %7.1f %7.1f\n", what, s.min, s.median, s.max);
    };
    std::printf("start to mapped window, %d alternating rounds (min / median / max ms)\n", Rounds);
    print("client, wall clock", client);
    print("bare window, wall clock", bare);
    std::printf("  median ratio %.2f (per round %.2f)\n",
                Spread::of(client).median / Spread::of(bare).median, Spread::of(ratios).median);
    // Processor time is what a loaded machine does not distort; it includes the exit.
    print("client, processor", clientCpu);
    print("bare window, processor", bareCpu);
    std::printf("  median ratio %.2f (per round %.2f)\n",
                Spread::of(clientCpu).median / Spread::of(bareCpu).median,
                Spread::of(cpuRatios).median);
    return 0;
}
