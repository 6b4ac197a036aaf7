// The LAN discovery responder on 127.0.0.1: which datagrams are answered,
// with what and to whom, and binding a shared or an exclusively taken port.
#include "discovery/DiscoveryResponder.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <memory>

namespace {

// The datagram a station sends to find clients. The rows vary its case, length and tail around it.
const QByteArray Query = QByteArrayLiteral("TZLIPQUERY");
// The exact reply bytes expected back. Every answered row compares against these.
const QByteArray Reply = QByteArray::fromHex("545A4C49505245504C5900");

// Drains every datagram pending on the socket at this moment. Datagrams that arrive later need
// another call.
QList<QNetworkDatagram> readAll(QUdpSocket &socket)
{
    QList<QNetworkDatagram> datagrams;
    while (socket.hasPendingDatagrams())
        datagrams.append(socket.receiveDatagram());
    return datagrams;
}

} // namespace

class TestDiscovery : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DiscoveryResponder> m_responder;
    // Sends the datagram under test.
    std::unique_ptr<QUdpSocket> m_station;
    // Sends a query after it: once this is answered, the responder has dealt
    // with the datagram under test too.
    std::unique_ptr<QUdpSocket> m_control;

    // Binds on loopback to a port the system chooses. No test can run without these sockets, so a
    // failure ends the whole run.
    std::unique_ptr<QUdpSocket> boundSocket()
    {
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress::LocalHost, 0))
            qFatal("cannot bind a socket on 127.0.0.1");
        return socket;
    }
    // Sends to the responder's actual port. The full length must be written, which for the empty
    // row means zero bytes.
    void send(QUdpSocket &from, const QByteArray &datagram)
    {
        QCOMPARE(from.writeDatagram(datagram, QHostAddress::LocalHost, m_responder->port()),
                 datagram.size());
    }

private Q_SLOTS:
    void init()
    {
        // Port 0 lets the system pick a free port, which port() then reports. A fresh responder
        // and fresh sockets for each test keep replies from leaking between tests.
        m_responder = std::make_unique<DiscoveryResponder>(quint16{0});
        QVERIFY(m_responder->isActive());
        QCOMPARE(m_responder->objectName(), QStringLiteral("IdUDPServer1"));
        m_station = boundSocket();
        m_control = boundSocket();
    }
    void cleanup()
    {
        m_control.reset();
        m_station.reset();
        m_responder.reset();
    }

    void answersOnlyTheQuery_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("answered");
        const QByteArray terminated = Query + '\0';
        // clang-format off
        QTest::newRow("query") << Query << true;
        // These rows require that bytes after a zero byte are ignored. A blank right after the
        // query, a shorter prefix, or a different case is not answered.
        QTest::newRow("query, zero byte, more bytes") << QByteArray(terminated + "junk") << true;
        QTest::newRow("99 bytes") << terminated.leftJustified(99, 'x') << true;
        QTest::newRow("lower case") << QByteArrayLiteral("tzlipquery") << false;
        QTest::newRow("trailing blank") << QByteArray(Query + ' ') << false;
        QTest::newRow("prefix only") << QByteArrayLiteral("TZLIPQUER") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // 99 bytes are answered and 100 are not, so an answered datagram stays under 100 bytes.
        QTest::newRow("100 bytes") << terminated.leftJustified(100, 'x') << false;
        // clang-format on
    }
    void answersOnlyTheQuery()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, answered);
        send(*m_station, datagram);
        send(*m_control, Query);

        // The control's reply is awaited first. If the station then has no reply, the responder
        // did not answer it; the reply is not merely late.
        QTRY_VERIFY(m_control->hasPendingDatagrams());
        QCOMPARE(readAll(*m_control).size(), 1);
        if (!answered) {
            QVERIFY(!m_station->hasPendingDatagrams());
            return;
        }
        QTRY_VERIFY(m_station->hasPendingDatagrams());
        const QList<QNetworkDatagram> replies = readAll(*m_station);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.first().data(), Reply);
        // Sent from the listening port back to the station's own port.
        QCOMPARE(replies.first().senderPort(), int{m_responder->port()});
    }

    void answersEveryQuery()
    {
        send(*m_station, Query);
        send(*m_station, Query);
        QList<QNetworkDatagram> replies;
        // Replies may arrive over several polls, so they are gathered until there are two. The
        // count is then checked to be exactly two, one per query.
        QVERIFY(QTest::qWaitFor([&] {
            replies += readAll(*m_station);
            return replies.size() >= 2;
        }));
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies.at(0).data(), Reply);
        QCOMPARE(replies.at(1).data(), Reply);
    }

    void sharesThePortWithAnotherClient()
    {
        // A second responder on the same port stays active, so the port is bound with address
        // sharing, which two clients on one machine need.
        DiscoveryResponder second(m_responder->port());
        QVERIFY(second.isActive());
        QCOMPARE(second.port(), m_responder->port());
    }

    void staysInactiveOnAPortTakenExclusively()
    {
        QUdpSocket owner;
        QVERIFY(owner.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
        // The owner's DontShareAddress bind blocks the responder, which must report itself
        // inactive.
        DiscoveryResponder blocked(owner.localPort());
        QVERIFY(!blocked.isActive());
        // Handing it a query must neither crash nor send from some other port.
        blocked.answerDatagram(Query, QHostAddress::LocalHost, m_station->localPort());
        // This query goes to the active responder from init. Its reply gives the event loop time,
        // after which the station must still have received nothing.
        send(*m_control, Query);
        QTRY_VERIFY(m_control->hasPendingDatagrams());
        QVERIFY(!m_station->hasPendingDatagrams());
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "test_discovery.moc"
