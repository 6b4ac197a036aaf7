// A server that never stops sending, on loopback: the client's memory stays
// bounded because the kernel's flow control slows the server down, and the
// window thread keeps answering while the flood lasts.
#include "GoldenFrames.h"
#include "ServerFrameBuilder.h"
#include "ServerFrames.h"
#include "SessionFixture.h"
#include "SessionProbe.h"
#include "link/ServerLink.h"
#include "session/ClientSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

using namespace ServerFrames;

namespace {

// How long each flood lasts: the three of them keep the client under fire
// for over 20 s. Without a bound on the socket's read buffer the client grows
// by hundreds of megabytes a second, so a fault shows in the first seconds.
constexpr int FloodMs = 7000;
constexpr qint64 ResidentLimit = 150 * 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
// Every step runs several times slower under the sanitizers.
constexpr qint64 LatencyLimitMs = 300;
#else
constexpr qint64 LatencyLimitMs = 100;
#endif

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A server on its own thread that answers the first connection with `head`
// and then `body` over and over, with blocking writes, until stopped.
class FloodServer {
public:
    FloodServer(QByteArray head, QByteArray body)
        : m_head(std::move(head))
        , m_body(std::move(body))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FloodServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        const int connection = m_connection.load();
        if (connection >= 0)
            ::shutdown(connection, SHUT_RDWR);
        m_thread.join();
        if (connection >= 0)
            ::close(connection);
        ::close(m_listener);
    }
    Q_DISABLE_COPY_MOVE(FloodServer)

    quint16 port() const { return m_port; }
    qint64 bytesSent() const { return m_sent; }

private:
    void run()
    {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        m_connection = connection;
        if (!sendAll(connection, m_head))
            return;
        while (!m_stop && sendAll(connection, m_body)) {
        }
    }
    bool sendAll(int connection, const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size() && !m_stop;) {
            const ssize_t written =
                ::send(connection, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            at += written;
            m_sent += written;
        }
        return !m_stop;
    }

    QByteArray m_head;
    QByteArray m_body;
    int m_listener = -1;
    std::atomic<int> m_connection = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_sent = 0;
    std::thread m_thread;
};

QByteArray repeated(const QByteArray &frame, int times)
{
    QByteArray bytes;
    bytes.reserve(frame.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += frame;
    return bytes;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer holds freed memory back (256 MB by default) to catch late
// uses; a small quarantine keeps resident memory a measure of the client.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=8";
}
#endif

class TestFlood : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memoryStaysBoundedUnderAFlood_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        const QList<QByteArray> parts =
            ServerFrameBuilder::reportParts(ClientId, reportRecords(81));
        const QByteArray unknown = ServerFrameBuilder::frame(ClientId, 'x', QByteArray(200, 'u'));
        const QByteArray notice = ServerFrameBuilder::listVersionNotice(ClientId, '9');
        // clang-format off
        QTest::newRow("endless report")  << GoldenFrames::H << parts[0] << repeated(withPartCode(parts[1], 2), 32);
        QTest::newRow("unknown frames")  << GoldenFrames::A << QByteArray() << repeated(unknown, 256);
        QTest::newRow("notices a \"9\"") << GoldenFrames::A << QByteArray() << repeated(notice, 2048);
        // clang-format on
    }
    void memoryStaysBoundedUnderAFlood()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        SessionFixture fix;
        ClientSession &session = fix.start(true, {.reportRowLimit = INT_MAX});
        FloodServer flood(head, body);
        SessionProbe::state(session).CurrentServerPort = QString::number(flood.port());
        qsizetype frames = 0;
        connect(SessionProbe::link(session), &ServerLink::frameReceived, this,
                [&frames] { ++frames; });

        // A timer on the window thread: the longest gap between its ticks is
        // how long the thread failed to answer.
        qint64 peakResident = residentBytes();
        QList<qint64> gapsMs;
        QElapsedTimer sinceTick;
        QElapsedTimer sinceStart;
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, &loop, [&] {
            gapsMs.append(sinceTick.restart());
            peakResident = std::max(peakResident, residentBytes());
            // Stopped early once the limit is passed: the fault is shown.
            if (sinceStart.elapsed() >= FloodMs || peakResident > ResidentLimit)
                loop.quit();
        });
        fix.send(request);
        sinceStart.start();
        sinceTick.start();
        tick.start();
        loop.exec();
        tick.stop();

        // A shared machine may take the processor away now and then, whatever
        // the client does: all but the rarest ticks must come in time.
        std::sort(gapsMs.begin(), gapsMs.end());
        const qint64 nearlyLongestMs = gapsMs.isEmpty() ? 0 : gapsMs[gapsMs.size() * 99 / 100];
        qInfo("flood: %lld MB sent, %lld frames read, resident peak %lld MB, gap between ticks: "
              "99%% within %lld ms, longest %lld ms",
              flood.bytesSent() >> 20, qint64(frames), peakResident >> 20, nearlyLongestMs,
              gapsMs.isEmpty() ? 0 : gapsMs.last());
        QVERIFY(frames > 100); // the client did read the flood
        QVERIFY2(peakResident <= ResidentLimit, qPrintable(QString::number(peakResident >> 20)));
        QVERIFY2(nearlyLongestMs <= LatencyLimitMs, qPrintable(QString::number(nearlyLongestMs)));
        QVERIFY(SessionProbe::link(session)->isConnectionOpen());
        SessionProbe::link(*fix.session)->dropConnection();
    }
};

QTEST_GUILESS_MAIN(TestFlood)
#include "test_flood.moc"
