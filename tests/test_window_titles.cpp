// The windows' titles as the window manager reads them from the X server
// (WM_NAME, _NET_WM_NAME), not as the widgets hold them: the platform layer
// may add to a title on its way out. Runs on an Xvfb display of its own, or
// on the X display given with QT_QPA_PLATFORM=xcb; skipped when neither can
// be had.
#include "WindowsFixture.h"
#include "lang/LangFile.h"
#include "ui/ApplicationIdentity.h"
#include "ui/ClientWindows.h"
#include "ui/TAboutBox.h"
#include "ui/TfmRegSer.h"
#include "ui/TfrmLang.h"

#include <QApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// An Xvfb server started for this test, ended with it.
class OwnDisplay {
public:
    ~OwnDisplay()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // Starts Xvfb and returns its display name, or an empty text and why not.
    QString start(QString &problem)
    {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty()) {
            problem = u"Xvfb is not installed"_s;
            return {};
        }
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            problem = u"no pipe"_s;
            return {};
        }
        const QByteArray program = xvfb.toLocal8Bit();
        const QByteArray displayFd = QByteArray::number(pipeFds[1]);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipeFds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // Xvfb writes its display number to the pipe once it takes connections.
            ::execl(program.constData(), "Xvfb", "-displayfd", displayFd.constData(), "-nolisten",
                    "tcp", "-screen", "0", "1024x768x24", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        QByteArray number;
        pollfd wait{pipeFds[0], POLLIN, 0};
        char byte = 0;
        while (::poll(&wait, 1, 20000) > 0 && ::read(pipeFds[0], &byte, 1) == 1 && byte != '\n')
            number.append(byte);
        ::close(pipeFds[0]);
        if (m_pid < 0 || number.isEmpty()) {
            problem = u"Xvfb did not start"_s;
            return {};
        }
        return u":"_s + QString::fromLatin1(number);
    }

private:
    pid_t m_pid = 0;
};

QString g_skipReason;
QString g_display;

// The text properties of a window as xprop reads them from the server.
QMap<QString, QString> windowProperties(WId window)
{
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, g_display);
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    xprop.setProcessEnvironment(environment);
    xprop.start(u"xprop"_s, {u"-id"_s, QString::number(window), u"WM_NAME"_s, u"_NET_WM_NAME"_s,
                             u"WM_CLASS"_s});
    if (!xprop.waitForFinished(10000))
        return {};
    QMap<QString, QString> properties;
    // WM_NAME(UTF8_STRING) = "About"; WM_CLASS(STRING) = "a", "b"
    static const QRegularExpression line(uR"(^(\w+)\([A-Z0-9_]+\) = (.*)$)"_s);
    for (const QString &text : QString::fromUtf8(xprop.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            properties.insert(match.captured(1), match.captured(2));
    }
    return properties;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

struct Client : WindowsFixture {
    Client()
    {
        directory.copyData(LangFile::FileName);
        createWindows();
    }
};

} // namespace

class TestWindowTitles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Client> m_client;

    // The title the window manager reads for a shown window.
    static void checkTitle(QWidget &window, const QString &expected)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), expected);
        QMap<QString, QString> properties;
        QTRY_VERIFY((properties = windowProperties(window.winId())).contains(u"_NET_WM_NAME"_s));
        QCOMPARE(properties.value(u"_NET_WM_NAME"_s), quoted(expected));
        QCOMPARE(properties.value(u"WM_NAME"_s), quoted(expected));
        // The task bar matches the window to the desktop entry "Quorvel Client"
        // by its class (StartupWMClass); the instance is the program's file name.
        QVERIFY2(properties.value(u"WM_CLASS"_s).endsWith(u", \"quorvel-client\""_s),
                 qPrintable(properties.value(u"WM_CLASS"_s)));
        window.hide();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(u"no X display: "_s + g_skipReason));
        if (QStandardPaths::findExecutable(u"xprop"_s).isEmpty())
            QSKIP("no xprop (Debian's x11-utils) to read the titles with");
        m_client = std::make_unique<Client>();
    }
    void cleanupTestCase() { m_client.reset(); }

    void titlesAreTheCaptions()
    {
        checkTitle(m_client->form(), u"Quorvel Client V1.77"_s);
        checkTitle(m_client->windows->AboutBox(), u"About"_s);
        checkTitle(m_client->windows->fmRegSer(), m_client->windows->fmRegSer().windowTitle());
        checkTitle(m_client->windows->frmLang(), m_client->windows->frmLang().windowTitle());
    }
};

int main(int argc, char *argv[])
{
    OwnDisplay own;
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsSet("DISPLAY")) {
        g_display = qEnvironmentVariable("DISPLAY");
    } else {
        g_display = own.start(g_skipReason);
        qputenv("QT_QPA_PLATFORM", g_display.isEmpty() ? "offscreen" : "xcb");
        if (!g_display.isEmpty())
            qputenv("DISPLAY", g_display.toLocal8Bit());
    }
    // The program's identity, as the client sets it before its windows exist.
    ApplicationIdentity::apply();
    QApplication app(argc, argv);
    TestWindowTitles test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_titles.moc"
