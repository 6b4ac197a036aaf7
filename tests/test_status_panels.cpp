// What the client says it is doing: the link state panel beside the clock
// (from a scripted server, in the operator's language, the server's address
// as its tooltip), the end of the registration window's wait when no answer
// comes, and the report panel's row count while an answer streams in.
#include "RecordedServer.h"
#include "SessionProbe.h"
#include "SimulatedServer.h"
#include "WindowsFixture.h"
#include "lang/LangFile.h"
#include "link/ServerLink.h"
#include "ui/StatusPanelBar.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString ClientId = u"DESK01"_s;

struct Client : WindowsFixture {
    explicit Client(std::optional<quint16> port, const QString &language = {})
    {
        directory.copyData(LangFile::FileName);
        if (!language.isEmpty())
            LangFile(directory.filePath(LangFile::FileName))
                .writeValue(u"Setting"_s, u"Language"_s, language);
        if (port)
            seed(Registration{ClientId, u"127.0.0.1"_s, *port}, u"010"_s);
        // The same day and hour as the server clock set in init(), so both sides work on the same
        // date.
        clock.dateTime = QDateTime(QDate(2014, 1, 21), QTime(9, 0));
        createWindows();
        // Every text the state panel shows, in order.
        QObject::connect(&session(), &ClientSession::linkStateChanged, &form(),
                         [this] { shownStates.append(form().linkStateText()); });
    }
    // Filled on each linkStateChanged, so it keeps every text in order, including passing states
    // such as Connecting… that have already given way to Idle.
    QStringList shownStates;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Listening on port 0 lets the system pick a free port; closing the server again leaves a port
    // where a connection attempt is refused.
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestStatusPanels : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedServer> m_server;
    // Started and stopped by RecordedServer in init and cleanup; its size counts the frames the
    // server has received, one per client request.
    std::unique_ptr<QSignalSpy> m_frames;

private Q_SLOTS:
    void init()
    {
        QVERIFY(RecordedServer::start(m_server, m_frames));
        m_server->setClock([] { return QDateTime(QDate(2014, 1, 21), QTime(9, 0)); });
    }
    void cleanup() { RecordedServer::stop(m_server, m_frames); }

    void statePanelFollowsEachRequest()
    {
        Client client(m_server->serverPort());
        QCOMPARE(client.form().linkStateText(), u"Idle"_s);
        QSignalSpy started(&client.session(), &ClientSession::requestStarted);
        QSignalSpy ended(&client.session(), &ClientSession::requestEnded);
        client.form().show();
        // Sign-on R, then P and C, each on a connection of its own.
        QTRY_COMPARE(m_frames->size(), 3);
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(started.size(), 3);
        QCOMPARE(started.at(0).at(0).value<RequestKind>(), RequestKind::Registration);
        QCOMPARE(ended.at(2).at(0).value<RequestKind>(), RequestKind::CannedRequest);
        // The first request passes through Connecting… and Waiting… to Idle, and three Waiting…
        // entries show that each of the three requests shows the wait state once.
        QCOMPARE(client.shownStates.mid(0, 3),
                 (QStringList{u"Connecting…"_s, u"Waiting…"_s, u"Idle"_s}));
        QCOMPARE(client.shownStates.count(u"Waiting…"_s), 3);
        QCOMPARE(client.form().linkStateText(), u"Idle"_s);
        // The tooltip is host:port of the seeded registration.
        QCOMPARE(client.form().linkStateToolTip(), u"127.0.0.1:%1"_s.arg(m_server->serverPort()));
        // The panel is read out as it is shown.
        QCOMPARE(client.form().StatusBar1()->panelLabel(TForm1::LinkStatePanel)->accessibleName(),
                 u"Idle"_s);
    }

    void refusedConnectionIsUnreachable_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("unreachable");
        QTest::addColumn<QString>("idle");
        QTest::newRow("English") << u"English"_s << u"Unreachable"_s << u"Idle"_s;
        QTest::newRow("German") << u"German"_s << u"Nicht erreichbar"_s << u"Bereit"_s;
        QTest::newRow("Dutch") << u"Dutch"_s << u"Onbereikbaar"_s << u"Inactief"_s;
        QTest::newRow("Italian") << u"Italian"_s << u"Irraggiungibile"_s << u"Inattivo"_s;
    }
    void refusedConnectionIsUnreachable()
    {
        QFETCH(QString, language);
        QFETCH(QString, unreachable);
        QFETCH(QString, idle);
        Client client(closedPort(), language);
        // Before show nothing has been tried, so the panel holds the idle word in the chosen
        // language; the refused connect then switches it to the unreachable word.
        QCOMPARE(client.form().linkStateText(), idle);
        client.form().show();
        QTRY_COMPARE(client.form().linkStateText(), unreachable);
        // Beside the message box, as before.
        QTRY_COMPARE(client.messenger.messages.size(), 1);
        QCOMPARE(client.shownStates.last(), unreachable);
        QVERIFY(client.form().linkStateToolTip().startsWith(u"127.0.0.1:"_s));
    }

    void waitEndsWhenNoAnswerComes()
    {
        // A server that takes the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress(QHostAddress::LocalHost), 0));
        // No seeded registration, so nothing connects at show and the only connections to silent
        // come from pressing Register.
        Client client(std::nullopt);
        TfmRegSer &regSer = client.windows->fmRegSer();
        // Shortens the wait limit to 300 ms so the timeout falls well inside the polling time of
        // QTRY_COMPARE.
        SessionProbe::registrationFlow(client.windows->session)
            .setWaitLimit(std::chrono::milliseconds(300));
        client.form().show();
        regSer.show();
        regSer.component<QLineEdit>(u"txtIP"_s)->setText(u"127.0.0.1"_s);
        regSer.component<QLineEdit>(u"edtPort"_s)->setText(QString::number(silent.serverPort()));
        regSer.component<QLineEdit>(u"edtClientID"_s)->setText(u"NEW01"_s);
        QSignalSpy connections(&silent, &QTcpServer::newConnection);
        QTest::mouseClick(regSer.component<QPushButton>(u"btnReg"_s), Qt::LeftButton);
        QCOMPARE(client.form().statusMessage(), u"Register …"_s);
        QTRY_COMPARE(client.form().linkStateText(), u"Waiting…"_s);

        QTRY_COMPARE(client.form().statusMessage(),
                     u"No answer from the server in 30 seconds. You can try again."_s);
        QCOMPARE(client.form().statusMessageColor(), QColor(255, 0, 0));
        // After the timeout the wait text is cleared and the busy cursor is gone, yet the
        // connection stays open and the panel still reads Waiting….
        QCOMPARE(client.windows->session.registrationWaitText(), QString());
        QVERIFY(regSer.cursor().shape() != Qt::BusyCursor);
        // The request is left as it is; Register can be pressed again.
        QVERIFY(SessionProbe::link(client.session())->isConnectionOpen());
        QCOMPARE(client.form().linkStateText(), u"Waiting…"_s);
        QVERIFY(regSer.component<QPushButton>(u"btnReg"_s)->isEnabled());
        // One connection so far; pressing Register again opens a second one, though the first is
        // still open.
        QCOMPARE(connections.size(), 1);
        QTest::mouseClick(regSer.component<QPushButton>(u"btnReg"_s), Qt::LeftButton);
        QCOMPARE(client.form().statusMessage(), u"Register …"_s);
        QTRY_COMPARE(connections.size(), 2);
    }

    // The sign-on at start is waited for as Register is, and its end is said.
    void signOnWithoutAnswerEndsItsWait()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress(QHostAddress::LocalHost), 0));
        // Here the registration is seeded with the silent port, so the sign-on starts at show and
        // sets Register … at once, with no click.
        Client client(silent.serverPort());
        SessionProbe::registrationFlow(client.windows->session)
            .setWaitLimit(std::chrono::milliseconds(300));
        client.form().show();
        QCOMPARE(client.form().statusMessage(), u"Register …"_s);
        QTRY_COMPARE(client.form().statusMessage(),
                     u"No answer from the server in 30 seconds. You can try again."_s);
        QCOMPARE(client.form().statusMessageColor(), QColor(255, 0, 0));
    }

    void reportPanelCountsTheRows()
    {
        // 150 records dated 2014-01-20, the day queried below; none is dated 2014-01-21, the
        // second day queried.
        QList<ReportRecord> &report = m_server->state().report;
        for (int i = 0; i < 150; ++i)
            report.append({ClientId, u"R%1"_s.arg(i), u"2014-01-20 08:00:00"_s, u"OK"_s,
                           u"message %1"_s.arg(i)});
        Client client(m_server->serverPort());
        TForm1 &form = client.form();
        form.show();
        // Waits for the three sign-on requests, so any later count change comes only from the
        // query.
        QTRY_COMPARE(m_frames->size(), 3);
        QCOMPARE(form.reportCountText(), u"0 rows"_s);
        QVERIFY(!client.widget<QPushButton>(u"btnExport"_s)->isEnabled());
        QStringList counts;
        // Records the panel text at each reportProgress, keeping the intermediate counts while the
        // answer arrives in parts.
        QObject::connect(&client.session(), &ClientSession::reportProgress, &form,
                         [&] { counts.append(form.reportCountText()); });
        form.Query1Click();
        client.widget<QDateTimeEdit>(u"StartDatePicker"_s)->setDate(QDate(2014, 1, 20));
        QTest::mouseClick(client.widget<QPushButton>(u"btnQuery"_s), Qt::LeftButton);
        QTRY_COMPARE(form.reportCountText(), u"150 rows"_s);
        // Rising while the parts came in.
        QVERIFY2(counts.size() > 1, qPrintable(counts.join(u" | "_s)));
        QVERIFY(counts.first().startsWith(u"Querying… "_s));
        QCOMPARE(counts.last(), u"Querying… 150 rows"_s);
        QVERIFY(client.widget<QPushButton>(u"btnExport"_s)->isEnabled());

        // A period without pages.
        client.widget<QDateTimeEdit>(u"StartDatePicker"_s)->setDate(QDate(2014, 1, 21));
        QTest::mouseClick(client.widget<QPushButton>(u"btnQuery"_s), Qt::LeftButton);
        QTRY_COMPARE(form.reportCountText(), u"No pages in this period."_s);
        // Export is enabled only while the last query returned rows, so an empty period turns it
        // off again.
        QVERIFY(!client.widget<QPushButton>(u"btnExport"_s)->isEnabled());
        client.widget<QAction>(u"mnuGerman"_s)->trigger();
        // Switching the language rewrites the empty-period text at once, without a new query.
        QCOMPARE(form.reportCountText(), u"Keine Nachrichten in diesem Zeitraum."_s);
    }
};

QTEST_MAIN(TestStatusPanels)
#include "test_status_panels.moc"
