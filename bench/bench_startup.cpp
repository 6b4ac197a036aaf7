// Start-up: from starting the process to the main window mapped on the
// screen, against a bare Qt window (QApplication and one QWidget) on the same
// display. A third kind, the bare window with one line of text, shows what
// any window pays for fonts before its first caption (the bare window draws
// none); a fourth draws a line in each font of the main window's design,
// loaded as the client loads them, so what remains of the client's time is
// its controls and its logic, not its fonts. Each round starts a fresh
// process of each kind, alternating; the client works in a data directory
// holding the shipped language files (as old as an operator's that has not
// been touched for a day) and a fresh Client.mdb. Printed: min/median/max of
// each and the median ratio.
//
// Run under the display to measure (xvfb-run -a for a headless machine).
#include "Spread.h"
#include "base/Clock.h"
#include "front/StderrMessenger.h"
#include "ui/ApplicationIdentity.h"
#include "ui/ClientWindows.h"
#include "ui/ComponentFactory.h"
#include "ui/DesignFonts.h"
#include "ui/FontConfigWarmUp.h"
#include "ui/WindowDesigns.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <optional>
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

// A bare window with one line of text in each font the main window's
// design names: what the client's fonts cost before any control or logic.
// As the client does before its first window: the design's faces chosen,
// fontconfig's configuration loaded.
void prepareDesignFonts(FontConfigWarmUp &warmUp)
{
    installDesignFontSubstitutions();
    warmUp.wait();
}

std::unique_ptr<QWidget> windowInDesignFonts(FontConfigWarmUp &warmUp)
{
    prepareDesignFonts(warmUp);
    auto window = std::make_unique<QWidget>();
    window->resize(640, 480);
    window->setFont(ComponentFactory::fontFor(WindowDesigns::WindowFontSpec, window->font()));
    QList<QFont> fonts;
    for (const ComponentSpec &design : WindowDesigns::Form1()) {
        const QFont font = ComponentFactory::fontFor(design.font, window->font());
        if (!fonts.contains(font))
            fonts.append(font);
    }
    int y = 10;
    for (const QFont &font : fonts) {
        auto *label = new QLabel(u"Quorvel Client"_s, window.get());
        label->setFont(font);
        label->move(20, y);
        y += 30;
    }
    return window;
}

int child(int argc, char *argv[], const QString &kind, const QString &directory)
{
    stage("process");
    // As the client's main() does.
    std::optional<FontConfigWarmUp> fonts;
    if (kind == u"client")
        ApplicationIdentity::apply();
    if (kind == u"client" || kind == u"fonts")
        fonts.emplace();
    QApplication app(argc, argv);
    stage("application");
    if (kind == u"fonts") {
        const std::unique_ptr<QWidget> window = windowInDesignFonts(*fonts);
        return runUntilMapped(app, *window);
    }
    if (kind != u"client") {
        QWidget window;
        window.resize(640, 480);
        if (kind == u"text")
            (new QLabel(u"Quorvel Client"_s, &window))->move(20, 20);
        return runUntilMapped(app, window);
    }
    QApplication::setWindowIcon(ApplicationIdentity::windowIcon());
    stage("window icon");
    // Never the caller's directory: the client would leave its files there.
    if (!QDir::setCurrent(directory)) {
        std::fprintf(stderr, "cannot enter %s\n", qPrintable(directory));
        return 1;
    }
    StderrMessenger messenger;
    SystemClock clock;
    prepareDesignFonts(*fonts);
    stage("fonts ready");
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
    const QStringList kinds{u"client"_s, u"bare"_s, u"text"_s, u"fonts"_s};
    // One of each first, unmeasured: the disk cache and the fonts warmed.
    for (const QString &kind : kinds)
        startOnce(program, kind, directory.path());
    QHash<QString, QList<double>> wall;
    QHash<QString, QList<double>> cpu;
    QList<double> ratios;
    QList<double> cpuRatios;
    for (int round = 0; round < Rounds; ++round) {
        // Each round starts with the next kind, so a drift in the machine's
        // load falls on all alike.
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const QString &kind = kinds.at((round + i) % kinds.size());
            const Start start = startOnce(program, kind, directory.path());
            wall[kind].append(start.wallMs);
            cpu[kind].append(start.cpuMs);
        }
        ratios.append(wall[u"client"_s].last() / wall[u"bare"_s].last());
        cpuRatios.append(cpu[u"client"_s].last() / cpu[u"bare"_s].last());
    }
    const auto print = [](const char *what, const QList<double> &values) {
        const Spread s = Spread::of(values);
        std::printf("  %-28s %7.1f %7.1f %7.1f\n", what, s.min, s.median, s.max);
    };
    const auto ratio = [](const QList<double> &a, const QList<double> &b) {
        return Spread::of(a).median / Spread::of(b).median;
    };
    std::printf("start to mapped window, %d rotating rounds (min / median / max ms)\n", Rounds);
    print("client, wall clock", wall[u"client"_s]);
    print("bare window, wall clock", wall[u"bare"_s]);
    print("window with text, wall clock", wall[u"text"_s]);
    print("design's fonts, wall clock", wall[u"fonts"_s]);
    std::printf("  median ratio to the bare window %.2f (per round %.2f)\n",
                ratio(wall[u"client"_s], wall[u"bare"_s]), Spread::of(ratios).median);
    std::printf("  median ratio to the window with text %.2f; text to bare %.2f\n",
                ratio(wall[u"client"_s], wall[u"text"_s]), ratio(wall[u"text"_s], wall[u"bare"_s]));
    std::printf("  the design's fonts to bare %.2f; client to the design's fonts %.2f\n",
                ratio(wall[u"fonts"_s], wall[u"bare"_s]),
                ratio(wall[u"client"_s], wall[u"fonts"_s]));
    // Processor time is what a loaded machine does not distort; it includes the exit.
    print("client, processor", cpu[u"client"_s]);
    print("bare window, processor", cpu[u"bare"_s]);
    print("window with text, processor", cpu[u"text"_s]);
    print("design's fonts, processor", cpu[u"fonts"_s]);
    std::printf("  median ratio to the bare window %.2f (per round %.2f)\n",
                ratio(cpu[u"client"_s], cpu[u"bare"_s]), Spread::of(cpuRatios).median);
    return 0;
}
