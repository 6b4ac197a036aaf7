/*
 * Runs the client's ServerLink against a SimulatedServer on loopback. init gives each test a fresh
 * server on a free port and a QSignalSpy that records every client frame the server reads. Each
 * test arranges the server's reply to one request type with setNextAnswer, or picks how the server
 * writes (one write per frame, split into pieces, or merged). It then drives a Client fixture
 * through sign-on, pages, report queries or closing, and checks the store, the widgets, the
 * session's queue and the order of frame types the server saw. Delays tied to the expiry interval
 * are stepped with the fixture's clock rather than waited out.
 */
#include "GoldenFrames.h"
#include "ManualClock.h"
#include "RecordingMessenger.h"
#include "ServerFrameBuilder.h"
#include "ServerFrames.h"
#include "SessionProbe.h"
#include "SimulatedServer.h"
#include "WindowsFixture.h"
#include "WorkingDirectory.h"
#include "link/ServerLink.h"
#include "store/ClientStore.h"
#include "store/QueryObject.h"
#include "ui/ClientWindows.h"
#include "ui/TfmRegSer.h"
#include "wire/FrameFormat.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using WriteMode = SimulatedServer::WriteMode;

// QTest data columns and QFETCH need WriteMode known to the meta-type system; without this the
// WriteMode columns below would not compile.
Q_DECLARE_METATYPE(WriteMode)

namespace {

// Every Client signs on or registers with this ID, and the frame builders put the same ID into the
// server's answers.
const QString ClientId = u"DESK01"_s;
// Used as expiryDelay. noticeClearsCompositionAndQueuesFollowUps advances the clock by exactly
// this amount and expects no follow-up yet, then by one more unit and expects it.
constexpr std::uint32_t ShortExpiry = 500;
// Passed as noticeInterval, kept short so the QTRY waits on the notice clearing itself finish
// quickly.
constexpr int ShortNotice = 300;
// Passed as closeWaitInterval, the period of the TMClose timer that the close tests depend on.
constexpr int ShortCloseWait = 100;

// One client in a working directory of its own, its database optionally
// seeded with a registration that points at `port`.
struct Client : WindowsFixture {
    // With a port, the database is seeded so that showing the form starts a sign-on to that port.
    // Without one, nothing is seeded and the test connects through signOnTo or by setting the
    // state itself.
    explicit Client(std::optional<quint16> port)
    {
        if (port)
            seed(Registration{ClientId, u"127.0.0.1"_s, *port}, u"010"_s);
        // Windows are built only after seeding, so they start from the seeded registration.
        createWindows({.expiryDelay = ShortExpiry,
                       .noticeInterval = ShortNotice,
                       .closeWaitInterval = ShortCloseWait});
    }

    // The link has no public getter on the session, so SessionProbe reaches it; tests use it to
    // check whether the connection is still open.
    ServerLink &link() { return *SessionProbe::link(session()); }
    // Counts the stored report rows by running a fresh select on the store's own query object.
    int reportRows()
    {
        QueryObject &query = store().ADOQuery2();
        // The query object belongs to the store and may be open from an earlier statement, so it
        // is closed before its statement is replaced; this lets reportRows be called several times
        // in one test.
        query.close();
        query.setStatement(u"select * from report"_s);
        query.open();
        return query.recordCount();
    }
    // Asks the server something; its answer is whatever the test arranged.
    void request(char type) { SessionProbe::sendRequest(session(), type); }
    // Points the client at the server without the sign-on's own traffic.
    void signOnTo(quint16 port)
    {
        // Sets the state a finished sign-on would leave: server address, port and client ID, as a
        // string and as bytes. With these set, tests see only their own requests in the spy, not
        // R, P and C.
        state().CurrentServerIP = u"127.0.0.1"_s;
        state().CurrentServerPort = QString::number(port);
        state().CurrentClientID = ClientId;
        state().setClientIdBytes(ClientId);
        // The worker is resumed only after the target is set, so the first request already goes to
        // this server.
        session().resumeWorker();
    }
    // A frame as the operator's windows build it.
    void sendFrame(const QByteArray &frame)
    {
        // SendBuffer holds the frame from index 0, and SendLength says how many of its bytes
        // belong to it; both must be set before sendBuiltFrame.
        std::copy(frame.cbegin(), frame.cend(), state().SendBuffer.begin());
        state().SendLength = static_cast<std::int32_t>(frame.size());
        SessionProbe::sendBuiltFrame(session());
    }
    // DESK01's page to serial 0012, and its report query.
    void sendPage() { sendFrame(GoldenFrames::A); }
    void queryReport() { sendFrame(GoldenFrames::H); }
};

// Concatenates report parts into one answer for setNextAnswer; the server's write mode then
// decides where the stream is cut.
QByteArray joined(const QList<QByteArray> &frames)
{
    QByteArray bytes;
    for (const QByteArray &frame : frames)
        bytes += frame;
    return bytes;
}

} // namespace

class TestServerLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void signOnFetchesAndStoresTheLists_data();
    void signOnFetchesAndStoresTheLists();
    void registrationWindowShowsTheSignOn_data();
    void registrationWindowShowsTheSignOn();
    void refusedRegistrationChangesNothing_data();
    void refusedRegistrationChangesNothing();
    void noticeClearsCompositionAndQueuesFollowUps();
    void forcedListUpdateFetchesTheLists();
    void reportPartsFillTheReport_data();
    void reportPartsFillTheReport();
    void newRequestCutsOffTheReport();
    void transmissionResult_data();
    void transmissionResult();
    void unknownFrameLeavesConnectionOpen();
    void unreachableServerIsReported();
    void closeWaitsForTheServer();
    void closeGivesUpWithoutAnswer();

private:
    // Recreated in init for every test, so answers prepared by setNextAnswer never leak from one
    // test into the next.
    std::unique_ptr<SimulatedServer> m_server;
    // Each emission carries the ClientFrame the server parsed as argument 0; typesOf reads it.
    std::unique_ptr<QSignalSpy> m_frames;
};

// Listening on port 0 lets the system pick a free port; tests pass serverPort() on to the client.
void TestServerLink::init()
{
    m_server = std::make_unique<SimulatedServer>();
    QVERIFY2(m_server->listen(QHostAddress(QHostAddress::LocalHost), 0),
             qPrintable(m_server->errorString()));
    m_frames = std::make_unique<QSignalSpy>(m_server.get(), &SimulatedServer::frameReceived);
}

void TestServerLink::cleanup()
{
    // The spy is released before the server whose signal it watches, so it never outlives its
    // sender.
    m_frames.reset();
    m_server.reset();
}

// Turns the spy's record into the type bytes of the frames in arrival order; for example, a
// sign-on yields R, P, C.
static QList<char> typesOf(const QSignalSpy &spy)
{
    QList<char> types;
    for (const QList<QVariant> &arguments : spy)
        types.append(arguments.at(0).value<ClientFrame>().type);
    return types;
}

void TestServerLink::signOnFetchesAndStoresTheLists_data()
{
    QTest::addColumn<WriteMode>("mode");
    // clang-format off
    QTest::newRow("one write per frame") << WriteMode::Normal;
    QTest::newRow("split")               << WriteMode::Split;
    QTest::newRow("merged")              << WriteMode::Merged;
    // clang-format on
}

// The sign-on and both list answers must come out the same whether the answers arrive one per
// write, cut into 7-byte writes, or merged into one write.
void TestServerLink::signOnFetchesAndStoresTheLists()
{
    QFETCH(WriteMode, mode);
    // 7 is the number of bytes per write in Split mode.
    m_server->setWriteMode(mode, 7);
    const DataSet &data = m_server->state().data;
    Client client(m_server->serverPort());
    client.form().show();

    // The canned list is the last of the three answers to be stored, so once its combo box is
    // filled the other two are in as well.
    QTRY_COMPARE(client.widget<QComboBox>(u"cboPreMsg"_s)->count(), data.canned.size());
    QCOMPARE(typesOf(*m_frames), (QList<char>{'R', 'P', 'C'}));
    ClientStore &store = client.store();
    QCOMPARE(store.listVersion(), u"017"_s);
    QCOMPARE(store.recipientNames().size(), data.recipients.size());
    QCOMPARE(store.groupNames().size(), data.groups.size());
    QCOMPARE(store.cannedTexts(), data.canned);
    QCOMPARE(client.widget<QComboBox>(u"cboRecpt"_s)->count(), data.recipients.size());
    // The stored version "017" is shown with a dot after its first digit pair, as "1.7".
    QCOMPARE(client.windows->fmRegSer().component<QLabel>(u"lblVer"_s)->text(), u"1.7"_s);
    QCOMPARE(store.readRegistration()->serverPort, m_server->serverPort());
    QVERIFY(client.widget<QPushButton>(u"btnSend"_s)->isEnabled());
    QVERIFY(!client.windows->fmRegSer().component<QPushButton>(u"btnReg"_s)->isEnabled());
    // A signed-on client may not close at once; closeWaitsForTheServer covers what close then
    // does.
    QVERIFY(!client.state().CloseAllowed);
    // The sign-on confirms the registration; the lists arrive without a message.
    QCOMPARE(client.messenger.messages.size(), 1);
    QCOMPARE(client.messenger.lastText(), u"Register Success!"_s);
}

void TestServerLink::registrationWindowShowsTheSignOn_data()
{
    // Covers both orders in which the registration window can come into being relative to the
    // sign-on.
    QTest::addColumn<bool>("builtBefore");
    QTest::newRow("built before the sign-on") << true;
    QTest::newRow("built after the sign-on") << false;
}

// The registration window is built the first time it is asked for; built
// late, it shows what the sign-on told the main window, as if it had been there.
void TestServerLink::registrationWindowShowsTheSignOn()
{
    QFETCH(bool, builtBefore);
    Client client(m_server->serverPort());
    // Calling fmRegSer() builds the window now; in the other row it is first built at the call
    // after the sign-on.
    if (builtBefore)
        client.windows->fmRegSer();
    client.form().show();
    QTRY_COMPARE(client.widget<QComboBox>(u"cboPreMsg"_s)->count(),
                 m_server->state().data.canned.size());

    TfmRegSer &window = client.windows->fmRegSer();
    QCOMPARE(window.fields().serverIp, u"127.0.0.1"_s);
    QCOMPARE(window.fields().serverPort, QString::number(m_server->serverPort()));
    QCOMPARE(window.fields().clientId, ClientId);
    QCOMPARE(window.component<QLabel>(u"lblVer"_s)->text(), u"1.7"_s);
    QVERIFY(!window.component<QPushButton>(u"btnReg"_s)->isEnabled());
    QVERIFY(window.component<QPushButton>(u"btnRecpt"_s)->isEnabled());
    // Building the window does not show it.
    QVERIFY(!window.isVisible());
}

void TestServerLink::refusedRegistrationChangesNothing_data()
{
    QTest::addColumn<char>("result");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("ID in use")   << '0' << u"The Client ID has been used. Please use another Client ID!"_s;
    QTest::newRow("server full") << '2' << u"System reached the maximum number, please log later!"_s;
    // clang-format on
}

void TestServerLink::refusedRegistrationChangesNothing()
{
    QFETCH(char, result);
    QFETCH(QString, text);
    // The server answers the sign-on with the given refusal code: '0' for an ID in use, '2' for a
    // full server.
    m_server->setNextAnswer('R', ServerFrameBuilder::registrationResult(ClientId, result));
    Client client(m_server->serverPort());
    // An edited but unsent client ID in the registration window must not reach the store; the
    // stored registration still names ClientId afterwards.
    client.windows->fmRegSer().component<QLineEdit>(u"edtClientID"_s)->setText(u"OTHER"_s);
    client.form().show();

    QTRY_COMPARE(client.messenger.lastText(), text);
    QTRY_VERIFY(!client.link().isConnectionOpen());
    QCOMPARE(client.store().readRegistration()->clientName, ClientId);
    QVERIFY(!client.widget<QPushButton>(u"btnSend"_s)->isEnabled());
    QVERIFY(client.state().CloseAllowed);
    // After the refusal the client sends nothing more, so no P or C request follows.
    QCOMPARE(typesOf(*m_frames), QList<char>{'R'});
}

void TestServerLink::noticeClearsCompositionAndQueuesFollowUps()
{
    // The page is answered with list-version notice '1', which asks the operator to choose
    // recipients again.
    m_server->setNextAnswer('A', ServerFrameBuilder::listVersionNotice(ClientId, '1'));
    Client client(std::nullopt);
    client.signOnTo(m_server->serverPort());
    // The composition widgets are filled after the page goes out, so the notice's answer is what
    // clears them.
    client.sendPage();
    client.widget<QListWidget>(u"lstRecpt"_s)->addItem(u"Anna"_s);
    client.widget<QListWidget>(u"listType"_s)->addItem(u"P"_s);
    client.widget<QPlainTextEdit>(u"memMsg"_s)->setPlainText(u"hello"_s);

    const QString notice = u"Version update. Please select again!"_s;
    QTRY_COMPARE(client.form().statusMessage(), notice);
    QCOMPARE(client.widget<QListWidget>(u"lstRecpt"_s)->count(), 0);
    QCOMPARE(client.widget<QListWidget>(u"listType"_s)->count(), 0);
    QVERIFY(client.widget<QPlainTextEdit>(u"memMsg"_s)->toPlainText().isEmpty());
    QCOMPARE(client.state().StatusKind, StatusKind::Notice);
    // Timer1 running means the notice is due to clear itself, which the end of this test waits
    // for.
    QVERIFY(client.widget<QTimer>(u"Timer1"_s)->isActive());
    QVERIFY(!client.link().isConnectionOpen());

    // The notice queues one follow-up request; it leaves the queue once it is sent.
    QCOMPARE(SessionProbe::queue(client.session()).size(), 1);
    QVERIFY(client.messenger.messages.isEmpty());

    // Nothing follows before the delay has passed.
    client.clock.advance(ShortExpiry);
    // At exactly ShortExpiry the follow-up is still held; only the next unit on the clock releases
    // it as an S frame.
    QCOMPARE(typesOf(*m_frames), QList<char>{'A'});
    client.clock.advance(1);
    QTRY_COMPARE(typesOf(*m_frames), (QList<char>{'A', 'S'}));
    QTRY_COMPARE(SessionProbe::queue(client.session()).size(), 0);

    // A second notice queues a second follow-up.
    m_server->setNextAnswer('A', ServerFrameBuilder::listVersionNotice(ClientId, '1'));
    client.sendPage();
    QTRY_COMPARE(SessionProbe::queue(client.session()).size(), 1);
    // ShortExpiry + 1 is the smallest step that releases the second follow-up.
    client.clock.advance(ShortExpiry + 1);
    QTRY_COMPARE(typesOf(*m_frames), (QList<char>{'A', 'S', 'A', 'S'}));

    // The notice clears itself.
    QTRY_COMPARE(client.form().statusMessage(), QString());
    QCOMPARE(client.state().StatusKind, StatusKind::Nothing);
    QVERIFY(!client.widget<QTimer>(u"Timer1"_s)->isActive());
}

void TestServerLink::forcedListUpdateFetchesTheLists()
{
    // Notice '2' makes the client fetch the lists itself, so P and C follow the page without any
    // operator action.
    m_server->setNextAnswer('A', ServerFrameBuilder::listVersionNotice(ClientId, '2'));
    Client client(std::nullopt);
    client.signOnTo(m_server->serverPort());
    client.sendPage();

    QTRY_COMPARE(client.messenger.lastText(), u"Version update. Please select again!"_s);
    QCOMPARE(typesOf(*m_frames), (QList<char>{'A', 'P', 'C'}));
    QCOMPARE(client.state().ListUpdateMode, ListUpdateMode::Server);
    QCOMPARE(client.store().cannedTexts(), m_server->state().data.canned);
}

void TestServerLink::reportPartsFillTheReport_data()
{
    // Report size and write mode together decide where parts and write boundaries fall in the
    // stream.
    QTest::addColumn<int>("records");
    QTest::addColumn<WriteMode>("mode");
    QTest::addColumn<int>("chunk"); // bytes per write when split
    // clang-format off
    QTest::newRow("85 in one write")         << 85 << WriteMode::Normal << 0;
    QTest::newRow("85 split")                << 85 << WriteMode::Split  << 61;
    // 80 records fill two parts of 40, so the last part is as long as a full one.
    QTest::newRow("80, last part full size") << 80 << WriteMode::Split  << 61;
    QTest::newRow("5 in one part")           << 5  << WriteMode::Split  << 9;
    // An empty report still comes as one part that carries no records.
    QTest::newRow("empty report")            << 0  << WriteMode::Normal << 0;
    // clang-format on
}

void TestServerLink::reportPartsFillTheReport()
{
    QFETCH(int, records);
    QFETCH(WriteMode, mode);
    QFETCH(int, chunk);
    Client client(std::nullopt);
    client.state().CurrentServerIP = u"127.0.0.1"_s;
    client.state().CurrentServerPort = QString::number(m_server->serverPort());
    // An earlier report that the answer replaces.
    client.store().startReport(ServerFrames::reportRecords(3));
    client.store().finishReport();
    QCOMPARE(client.reportRows(), 3);

    // The chunk column sets the bytes per write in Split mode.
    m_server->setWriteMode(mode, chunk, 1);
    m_server->setNextAnswer('H', joined(ServerFrameBuilder::reportParts(
                                     ClientId, ServerFrames::reportRecords(records))));
    client.queryReport();

    QTRY_VERIFY(client.state().ReceivedLength > 0);
    // The connection closes after the last part, so by this point every part has been read.
    QTRY_VERIFY(!client.link().isConnectionOpen());
    // Old rows are gone and every record is stored: 85 records give 85 rows, 0 give 0.
    QCOMPARE(client.reportRows(), records);
    QVERIFY(client.messenger.messages.isEmpty());
}

void TestServerLink::newRequestCutsOffTheReport()
{
    Client client(std::nullopt);
    client.state().CurrentServerIP = u"127.0.0.1"_s;
    client.state().CurrentServerPort = QString::number(m_server->serverPort());
    // Slow enough that the first part is in long before the second.
    m_server->setWriteMode(WriteMode::Split, 64);
    m_server->setNextAnswer(
        'H', joined(ServerFrameBuilder::reportParts(ClientId, ServerFrames::reportRecords(85))));
    client.queryReport();
    QTRY_VERIFY(client.state().ReceivedLength > 0);
    QVERIFY(client.link().isConnectionOpen());

    // An empty prepared answer, so the C request gets no reply frames from the server.
    m_server->setNextAnswer('C', {});
    client.request('C');
    // The first part's 40 records are already stored when the new request cuts the report off. The
    // second check, after the server has seen C, shows that no later part was added.
    QCOMPARE(client.reportRows(), 40);
    QTRY_COMPARE(typesOf(*m_frames), (QList<char>{'H', 'C'}));
    QCOMPARE(client.reportRows(), 40);
}

void TestServerLink::transmissionResult_data()
{
    // kind is converted to StatusKind in the test; the data rows give its numeric value.
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("kind");
    // clang-format off
    QTest::newRow("three failed") << 3 << u" There are 3 data transmission failed."_s << 2;
    // With no failures the earlier status text stays in place, and the status kind is 0.
    QTest::newRow("none failed")  << 0 << u"earlier"_s                                << 0;
    // clang-format on
}

void TestServerLink::transmissionResult()
{
    QFETCH(int, failed);
    QFETCH(QString, status);
    QFETCH(int, kind);
    Client client(std::nullopt);
    client.state().CurrentServerIP = u"127.0.0.1"_s;
    client.state().CurrentServerPort = QString::number(m_server->serverPort());
    client.form().setStatusMessage(u"earlier"_s);

    m_server->setNextAnswer(
        'A', ServerFrameBuilder::transmissionResult(ClientId, static_cast<std::uint8_t>(failed)));
    client.sendPage();
    // The answer is read into the same SendBuffer the client sends from, so its type byte turning
    // to 's' shows that the result was read.
    QTRY_COMPARE(client.state().SendBuffer[FrameFormat::TypeOffset], 's');
    QVERIFY(!client.link().isConnectionOpen());
    QCOMPARE(client.form().statusMessage(), status);
    QCOMPARE(client.state().StatusKind, StatusKind(kind));
    // Unlike a notice, a transmission result starts no clearing timer.
    QVERIFY(!client.widget<QTimer>(u"Timer1"_s)->isActive());
}

void TestServerLink::unknownFrameLeavesConnectionOpen()
{
    Client client(std::nullopt);
    client.state().CurrentServerIP = u"127.0.0.1"_s;
    client.state().CurrentServerPort = QString::number(m_server->serverPort());
    // 'x' is a type the client does not handle; the frame still has a valid layout and closing.
    const QByteArray unknown = ServerFrameBuilder::frame(ClientId, 'x', "1234");
    m_server->setNextAnswer('P', unknown);
    client.request('P');

    // The whole frame is counted as received even though nothing acts on it.
    QTRY_COMPARE(client.state().ReceivedLength, unknown.size());
    QCOMPARE(client.state().SendBuffer[FrameFormat::TypeOffset], 'x');
    // The socket is checked directly, so the test covers the live connection itself rather than
    // the link's own open flag.
    QCOMPARE(client.link().socket()->state(), QAbstractSocket::ConnectedState);
    QVERIFY(client.messenger.messages.isEmpty());
}

void TestServerLink::unreachableServerIsReported()
{
    quint16 closedPort = 0;
    {
        // A listener on port 0 only serves to obtain a free port; it closes when the block ends,
        // so the client finds that port closed.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        closedPort = probe.serverPort();
    }
    Client client(closedPort);
    client.form().show();

    // The socket error is shown to the operator as given, including its line break.
    QTRY_COMPARE(client.messenger.lastText(),
                 u"A connection request that was already accepted could not \nbe completed."_s);
    QCOMPARE(client.messenger.messages.first().title, u"Quorvel Client"_s);
    QVERIFY(!client.link().isConnectionOpen());
}

// After the sign-on's three frames, close is refused while CloseAllowed is false; the form waits
// for the server's answer to O and only then hides.
void TestServerLink::closeWaitsForTheServer()
{
    Client client(m_server->serverPort());
    client.form().show();
    QTRY_VERIFY(!client.state().CloseAllowed);
    QTRY_COMPARE(m_frames->size(), 3);

    QVERIFY(!client.form().close());
    QVERIFY(client.form().isVisible());
    // The exit button stays disabled while the close is pending, so it cannot be requested twice.
    QVERIFY(!client.widget<QPushButton>(u"btnExit"_s)->isEnabled());
    QVERIFY(client.widget<QTimer>(u"TMClose"_s)->isActive());
    QTRY_VERIFY(!client.form().isVisible());
    QCOMPARE(typesOf(*m_frames).last(), 'O');
    QVERIFY(client.state().CloseAllowed);
}

void TestServerLink::closeGivesUpWithoutAnswer()
{
    Client client(m_server->serverPort());
    client.form().show();
    QTRY_VERIFY(!client.state().CloseAllowed);
    QTRY_COMPARE(m_frames->size(), 3);
    // An empty prepared answer to O, so the close has to give up on its own.
    m_server->setNextAnswer('O', {});

    QVERIFY(!client.form().close());
    // Its ticks are driven by hand here.
    client.widget<QTimer>(u"TMClose"_s)->stop();
    QTRY_COMPARE(typesOf(*m_frames).last(), 'O');
    // Six ticks without an answer leave the form open; the seventh gives up and closes both the
    // form and the connection.
    for (int tick = 0; tick < 6; ++tick)
        client.form().TMCloseTimer();
    QVERIFY(client.form().isVisible());
    client.form().TMCloseTimer();
    QVERIFY(!client.form().isVisible());
    QVERIFY(!client.link().isConnectionOpen());
}

// The test builds real widgets, so it needs the full application object, unlike the GUI-less
// simulator tests.
QTEST_MAIN(TestServerLink)
#include "test_server_link.moc"
