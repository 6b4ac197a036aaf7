// A paging server that has gone wrong, scripted on loopback: the client
// neither loses frames nor loops, locks the operator out, grows without
// bound or stores half a set.
#include "GoldenFrames.h"
#include "RecordingMessenger.h"
#include "ServerFrameBuilder.h"
#include "ServerFrames.h"
#include "SessionFixture.h"
#include "SessionProbe.h"
#include "SimulatedServer.h"
#include "WorkingDirectory.h"
#include "link/ServerLink.h"
#include "session/ChainLimiter.h"
#include "session/ClientSession.h"
#include "store/ClientStore.h"
#include "store/QueryObject.h"
#include "wire/FrameFormat.h"
#include "wire/ServerFrameReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

using namespace ServerFrames;

namespace {

// Another program (the connection `name`) holds Client.mdb in an exclusive
// transaction, having emptied the canned texts, until it rolls back.
bool lockStoreElsewhere(ClientSession &session, const QString &name)
{
    // Opens a second, separately named connection to the same file the session's store uses. The
    // name must not clash with the session's own connection, and each test that uses it removes it
    // by that name once it is done.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    db.setDatabaseName(SessionProbe::store(session).filePath());
    // A busy timeout of 0 makes BEGIN EXCLUSIVE fail at once if the session still holds the file,
    // so the test stops at its QVERIFY instead of waiting.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
    if (!db.open())
        return false;
    QSqlQuery lock(db);
    // Both statements must succeed. The exclusive lock and the uncommitted DELETE last until a
    // statement on this connection ends the transaction; the tests below end it with COMMIT.
    return lock.exec(u"BEGIN EXCLUSIVE"_s) && lock.exec(u"DELETE FROM canned"_s);
}

} // namespace

// Each test function, and each data row, gets a fresh fixture from init() and loses it in
// cleanup(), so no session, server or store outlives one case.
class TestHostileServer : public QObject {
    Q_OBJECT

private:
    // Owned here rather than held as a member object, so that cleanup() can destroy it between
    // cases and init() can build the next one.
    std::unique_ptr<SessionFixture> m_fix;

private Q_SLOTS:
    void init() { m_fix = std::make_unique<SessionFixture>(); }
    void cleanup() { m_fix.reset(); }

    // A last part may hold more than 40 records.
    void longLastPartIsReadToItsEnd()
    {
        m_fix->start(true);
        m_fix->server->setNextAnswer('H', lastPart(2, 45));
        m_fix->send(GoldenFrames::H);
        // Waits for bytes before waiting for the closed link, because the link is also closed
        // before the request connects; checking only the closed state could pass before anything
        // arrived.
        QTRY_VERIFY(SessionProbe::state(*m_fix->session).ReceivedLength > 0);
        QTRY_VERIFY(!SessionProbe::link(*m_fix->session)->isConnectionOpen());
        QCOMPARE(m_fix->reportRows(), 45);
        // The answer's transaction is closed: the next write goes straight to the file.
        SessionProbe::store(*m_fix->session).setListVersion(u"099"_s);
        ClientStore reader(m_fix->directory.path());
        reader.open();
        QCOMPARE(reader.listVersion(), u"099"_s);
    }

    // Extra bytes before a closing, and an unknown frame, lose nothing behind them.
    void framesBehindOddOnesAreKept_data()
    {
        QTest::addColumn<QByteArray>("first");
        const QByteArray notice = ServerFrameBuilder::listVersionNotice(ClientId, '0');
        // clang-format off
        QTest::newRow("notice with 3 extra bytes") << ServerFrameBuilder::frame(ClientId, 'a', bodyOf(notice) + "xyz");
        // A frame of unknown type 'x' with a 7-byte body.
        QTest::newRow("unknown type")              << ServerFrameBuilder::frame(ClientId, 'x', "1234567");
        // clang-format on
    }
    void framesBehindOddOnesAreKept()
    {
        QFETCH(QByteArray, first);
        m_fix->start(true);
        // The transmission result with code 3 sits behind the odd frame. The Failure status below
        // is awaited from that result, so a reader that lost the bytes after the odd frame would
        // never reach it.
        m_fix->server->setNextAnswer('A',
                                     first + ServerFrameBuilder::transmissionResult(ClientId, 3));
        m_fix->send(GoldenFrames::A);
        QTRY_COMPARE(SessionProbe::state(*m_fix->session).StatusKind, StatusKind::Failure);
        QVERIFY(!SessionProbe::link(*m_fix->session)->isConnectionOpen());
    }

    // Whether a part with code 0xFF is full or last follows from its bytes alone.
    void partCodeDoesNotDecideTheLayout_data()
    {
        QTest::addColumn<SimulatedServer::WriteMode>("mode");
        QTest::newRow("one write") << SimulatedServer::WriteMode::Normal;
        // Split mode delivers the answer in 23-byte pieces, so frame and part boundaries fall in
        // the middle of reads.
        QTest::newRow("cut at every 23 bytes") << SimulatedServer::WriteMode::Split;
    }
    void partCodeDoesNotDecideTheLayout()
    {
        QFETCH(SimulatedServer::WriteMode, mode);
        m_fix->start(true);
        const QList<QByteArray> parts =
            ServerFrameBuilder::reportParts(ClientId, reportRecords(85));
        m_fix->server->setWriteMode(mode, 23, 0);
        // Parts hold 40 records each, so 85 records give three parts: 40, 40 and 5. The middle one
        // is relabelled 0xFF, and all 85 rows must still be stored, so the reader has to tell a
        // full part from a last one by its length, not by its code.
        m_fix->server->setNextAnswer('H', parts[0] + withPartCode(parts[1], 0xFF) + parts[2]);
        m_fix->send(GoldenFrames::H);
        QTRY_VERIFY(SessionProbe::state(*m_fix->session).ReceivedLength > 0);
        QTRY_VERIFY(!SessionProbe::link(*m_fix->session)->isConnectionOpen());
        QCOMPARE(m_fix->reportRows(), 85);
    }

    // A server that leaves the closing bytes, or only the end byte, off and
    // keeps the connection open.
    void answerWithoutClosingIsTakenAtOnce_data()
    {
        QTest::addColumn<int>("left");
        // chopped(3) removes the three closing bytes; chopped(1) removes only the final end byte.
        QTest::newRow("no closing") << 3;
        QTest::newRow("no end byte") << 1;
    }
    void answerWithoutClosingIsTakenAtOnce()
    {
        QFETCH(int, left);
        ClientSession &session = m_fix->start(true);
        QSignalSpy lists(&session, &ClientSession::listsChanged);
        // The server leaves its connection open, so the client must act on each truncated frame as
        // soon as it arrives instead of waiting for the close.
        m_fix->server->setNextAnswer(
            'R', ServerFrameBuilder::registrationResult(ClientId, '1').chopped(left));
        m_fix->server->setNextAnswer(
            'P', ServerFrameBuilder::lists(ClientId, u"017"_s, {}, {}).chopped(left));
        session.signOn();
        QTRY_COMPARE(lists.size(), 1);
        // The registration answer drives the P request and the lists answer drives C, so the
        // server must see R, P and C in that order.
        QCOMPARE(m_fix->receivedTypes(), (QList<char>{'R', 'P', 'C'}));
        QCOMPARE(m_fix->messenger.lastText(), u"Register Success!"_s);
    }

    void answersToOtherRequestsAreIgnored()
    {
        ClientSession &session = m_fix->start(true);
        QSignalSpy granted(&session, &ClientSession::closeGranted);
        // A close grant to the sign-on does not close the window.
        m_fix->server->setNextAnswer('R', ServerFrameBuilder::closeGrant(ClientId, '1'));
        session.signOn();
        QTRY_COMPARE(m_fix->frames->size(), 1);
        // Waits until the grant has actually been read; otherwise the two empty checks below could
        // pass only because nothing had arrived yet.
        QTRY_VERIFY(SessionProbe::state(*m_fix->session).ReceivedLength > 0);
        QVERIFY(granted.isEmpty());
        QVERIFY(m_fix->messenger.messages.isEmpty());
    }

    void serverAnsweringEverythingTheSameCannotLoop_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QList<char>>("sent");
        // clang-format off
        QTest::newRow("r 1 to everything") << ServerFrameBuilder::registrationResult(ClientId, '1')  << GoldenFrames::R << QList<char>{'R', 'P'};
        QTest::newRow("a 2 to everything") << ServerFrameBuilder::listVersionNotice(ClientId, '2')   << GoldenFrames::A << QList<char>{'A', 'P'};
        QTest::newRow("p to everything")   << ServerFrameBuilder::lists(ClientId, u"017"_s, {}, {})  << GoldenFrames::P << QList<char>{'P', 'C'};
        // clang-format on
    }
    void serverAnsweringEverythingTheSameCannotLoop()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, request);
        QFETCH(QList<char>, sent);
        ClientSession &session = m_fix->start(true);
        int answersRead = 0;
        connect(SessionProbe::link(session), &ServerLink::frameReceived, this,
                [&answersRead] { ++answersRead; });
        QSignalSpy started(&session, &ClientSession::requestStarted);
        // From here on, every request the server gets is answered with the same frame.
        m_fix->server->setAnswerToEverything(answer);
        m_fix->send(request);
        QTRY_COMPARE(m_fix->receivedTypes(), sent);
        // The answer to the last request is the sentinel: a request it drove
        // would have started while it was handled.
        QTRY_COMPARE(answersRead, sent.size());
        // One requestStarted per request seen by the server; an extra request driven by the last
        // answer would show up here.
        QCOMPARE(started.size(), sent.size());
        QCOMPARE(m_fix->receivedTypes(), sent);
        // At most one message: for instance, the registration success text in the first row.
        QVERIFY(m_fix->messenger.messages.size() <= 1);
    }

    void followUpsDrivenByTheServerAreLimited()
    {
        ClientSession &session = m_fix->start(true, {.expiryDelay = 100});
        // Six notices queue six follow-ups, which fall due together.
        for (int page = 0; page < 6; ++page) {
            m_fix->server->setNextAnswer('A', ServerFrameBuilder::listVersionNotice(ClientId, '1'));
            m_fix->send(GoldenFrames::A);
            QTRY_COMPARE(SessionProbe::queue(session).size(), page + 1);
        }
        // Each follow-up that goes out opens a connection (and drops the one before).
        QSignalSpy failure(&session, &ClientSession::statusFailure);
        // Every connection attempt passes through HostLookupState, so counting entries into that
        // state counts the connections the follow-ups opened.
        QSignalSpy socketStates(SessionProbe::link(session)->socket(),
                                &QAbstractSocket::stateChanged);
        // Moving the test clock on by 1000 makes all six queued follow-ups due at the same moment.
        m_fix->clock.advance(1000);
        QTRY_COMPARE(SessionProbe::queue(session).size(), 0);
        // Exactly one failure message, however many follow-ups the limiter refuses.
        QTRY_COMPARE(failure.size(), 1);
        QCOMPARE(failure.first().first().toString(),
                 u"The server keeps asking for the same request. Stopped; please try again."_s);
        int connections = 0;
        for (const QList<QVariant> &change : socketStates)
            connections += change.first().value<QAbstractSocket::SocketState>() ==
                           QAbstractSocket::HostLookupState;
        // Only MaxPerWindow follow-ups reach the network; the rest leave the queue without a
        // connection.
        QCOMPARE(connections, ChainLimiter::MaxPerWindow);
    }

    void chainLimiter()
    {
        ChainLimiter limiter;
        // The calls start 4096 ms before the 32-bit millisecond counter wraps, so the window spans
        // the wrap.
        for (int i = 0; i < ChainLimiter::MaxPerWindow; ++i)
            QVERIFY(limiter.allow('P', 0xFFFFF000u + std::uint32_t(i))); // across the wrap
        // With unsigned wrapping, 100 comes 4096 + 100 = 4196 ms after the first call, not before
        // it. The test expects a refusal because that time is still inside the window.
        QVERIFY(!limiter.allow('P', 100));
        // The count is kept per request kind, so 'C' has used none of its allowance.
        QVERIFY(limiter.allow('C', 100)); // each kind on its own
        // Exactly WindowMs after the first call, the oldest entry has left the window and one more
        // 'P' is allowed.
        QVERIFY(limiter.allow('P', 0xFFFFF000u + ChainLimiter::WindowMs));
        // reset() clears the counts.
        limiter.reset();
        QVERIFY(limiter.allow('C', 200));
    }

    void endlessReportIsCut()
    {
        ClientSession &session = m_fix->start(true, {.expiryDelay = 100, .reportRowLimit = 100});
        const QList<QByteArray> parts =
            ServerFrameBuilder::reportParts(ClientId, reportRecords(400));
        // The first nine parts carry 360 of the 400 records and no last part, so only the row
        // limit of 100 can end this answer.
        m_fix->server->setNextAnswer('H', parts.first(9).join());
        m_fix->send(GoldenFrames::H);
        QTRY_COMPARE(SessionProbe::state(session).StatusKind, StatusKind::Failure);
        QVERIFY(!SessionProbe::link(*m_fix->session)->isConnectionOpen());
        // The rows are cut at exactly the limit, and the connection is dropped.
        QCOMPARE(m_fix->reportRows(), 100);
    }

    void reportReadingLetsOtherEventsIn()
    {
        ClientSession &session = m_fix->start(true);
        const QList<QByteArray> parts =
            ServerFrameBuilder::reportParts(ClientId, reportRecords(2000));
        m_fix->server->setNextAnswer('H', parts.join());
        // A timer due at once between two frames of one answer shows the
        // event loop turned while the answer was read.
        bool timerRan = false;
        int framesBetweenTurns = 0;
        int longestRun = 0;
        QTimer turn;
        // A zero-interval timer fires on each turn of the event loop and resets the run of frames
        // counted since the previous turn.
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&] {
            timerRan = true;
            framesBetweenTurns = 0;
        });
        connect(SessionProbe::link(session), &ServerLink::frameReceived, this,
                [&] { longestRun = std::max(longestRun, ++framesBetweenTurns); });
        turn.start();
        m_fix->send(GoldenFrames::H);
        // Twenty seconds, well beyond QTRY's default, to allow for 2000 rows.
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::link(*m_fix->session)->isConnectionOpen() &&
                                     m_fix->reportRows() == 2000,
                                 20000);
        QVERIFY(timerRan);
        // One read holds at most what the frame buffer holds.
        const qsizetype partsPerRead = ServerFrameReader::MaxHeldBytes / parts[0].size() + 1;
        QVERIFY2(longestRun <= partsPerRead, qPrintable(QString::number(longestRun)));
    }

    void droppedReportSaysItIsIncomplete()
    {
        ClientSession &session = m_fix->start(true);
        QSignalSpy failure(&session, &ClientSession::statusFailure);
        const QList<QByteArray> parts =
            ServerFrameBuilder::reportParts(ClientId, reportRecords(200));
        // Two whole parts (80 rows) and then only 500 bytes of the third.
        m_fix->server->setNextAnswer('H', parts[0] + parts[1] + parts[2].first(500), true);
        m_fix->send(GoldenFrames::H);
        QTRY_COMPARE(failure.size(), 1);
        // The message counts only the rows that were fully received: 2 × 40 = 80.
        QCOMPARE(failure.first().first().toString(),
                 u"The report is incomplete: only 80 rows arrived."_s);
        QCOMPARE(m_fix->reportRows(), 80);
        QCOMPARE(SessionProbe::state(session).StatusKind, StatusKind::Failure);
    }

    // A first part inside an answer ends it as malformed: no restart for ever.
    void reportStartedAgainEndsAsMalformed()
    {
        ClientSession &session = m_fix->start(true);
        QSignalSpy failure(&session, &ClientSession::statusFailure);
        const QList<QByteArray> parts =
            ServerFrameBuilder::reportParts(ClientId, reportRecords(200));
        // Part code 1 marks a first part, so this copy of a full part claims to start the report
        // over.
        const QByteArray again = withPartCode(parts[1], 1);
        // Order: first, full, then two restarts and a last part. Reading must stop at the first
        // restart with 80 rows, rather than start over each time.
        m_fix->server->setNextAnswer('H', parts[0] + parts[1] + again + again + parts[2]);
        m_fix->send(GoldenFrames::H);
        QTRY_COMPARE(failure.size(), 1);
        QCOMPARE(failure.first().first().toString(),
                 u"The report is malformed: the server started it again after 80 rows. The rows "
                 u"that arrived are kept."_s);
        QVERIFY(!SessionProbe::link(session)->isConnectionOpen());
        // Only the 80 rows from before the restart are kept; nothing after it is stored.
        QCOMPARE(m_fix->reportRows(), 80);
    }

    // The lists go in at p and C asks with their version; the version itself
    // is stored only with the canned texts, so without them the old version
    // stays and the next sign-on asks for the lists again.
    void versionIsStoredWithTheWholeSet()
    {
        ClientSession &session = m_fix->start(true);
        ClientStore &store = SessionProbe::store(session);
        store.replaceRecipients({{u"0001"_s, u"Old"_s}});
        store.replaceGroups({{u"0002"_s, u"Team"_s}});
        store.replaceCanned({u"Old text"_s});
        // Seeds a complete older set, version "010", so each step below can show what was
        // replaced.
        store.setListVersion(u"010"_s);
        const QByteArray lists = ServerFrameBuilder::lists(
            ClientId, u"020"_s, {{u"0003"_s, u"New"_s}}, QList<ListRecord>{{u"0009"_s, u"Crew"_s}});
        m_fix->server->setNextAnswer('P', lists);
        // The canned-text answer is empty, so the set never arrives whole.
        m_fix->server->setNextAnswer('C', QByteArray(), true);
        m_fix->send(GoldenFrames::P);
        QTRY_COMPARE(m_fix->receivedTypes(), (QList<char>{'P', 'C'}));
        // The C request already carries "020", taken from the lists just received.
        QCOMPARE(m_fix->frames->last().first().value<ClientFrame>().listVersion, u"020"_s);
        QTRY_VERIFY(!SessionProbe::link(session)->isConnectionOpen());
        QCOMPARE(store.recipientNames(), QStringList{u"New"_s});
        QCOMPARE(store.groupNames(), QStringList{u"Crew"_s});
        // The recipients and groups were replaced, but the version stayed at "010", so the next
        // sign-on will ask for the lists again.
        QCOMPARE(store.listVersion(), u"010"_s);
        QCOMPARE(store.cannedTexts(), QStringList{u"Old text"_s});

        // Second round, now with canned texts: only this round stores "020".
        QSignalSpy changed(&session, &ClientSession::listsChanged);
        m_fix->server->setNextAnswer('P', lists);
        m_fix->server->setNextAnswer('C', ServerFrameBuilder::canned(ClientId, {u"New text"_s}));
        m_fix->send(GoldenFrames::P);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(store.listVersion(), u"020"_s);
        QCOMPARE(store.cannedTexts(), QStringList{u"New text"_s});
        QCOMPARE(store.recipientNames(), QStringList{u"New"_s});
    }

    // Another program holding Client.mdb locked neither blocks the window
    // thread for long nor loses the lists: they go in once the lock is gone.
    void listsWaitForALockHeldElsewhere()
    {
        ClientSession &session = m_fix->start(true);
        const QString other = u"other-program"_s;
        QVERIFY(lockStoreElsewhere(session, other));
        QSignalSpy changed(&session, &ClientSession::listsChanged);
        qint64 longestGapMs = 0;
        QElapsedTimer sinceTick;
        // The 10 ms tick runs on the window thread; the longest gap between ticks measures how
        // long that thread was blocked.
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, this,
                [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
        // The lock goes once the lists have come and been refused.
        connect(m_fix->server.get(), &SimulatedServer::frameReceived, this,
                [&](const ClientFrame &frame) {
                    if (frame.type == 'P')
                        QTimer::singleShot(300, this, [&] {
                            QSqlQuery(QSqlDatabase::database(other)).exec(u"COMMIT"_s);
                        });
                });
        m_fix->server->setNextAnswer(
            'P', ServerFrameBuilder::lists(ClientId, u"020"_s, {{u"0003"_s, u"New"_s}}, {}));
        m_fix->server->setNextAnswer('C', ServerFrameBuilder::canned(ClientId, {u"New text"_s}));
        sinceTick.start();
        tick.start();
        m_fix->send(GoldenFrames::P);
        // A longer timeout covers both the refusal and the later store.
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 10000);
        tick.stop();
        QSqlDatabase::removeDatabase(other);
        // Only P and C: waiting for the lock caused no second P.
        QCOMPARE(m_fix->receivedTypes(), (QList<char>{'P', 'C'}));
        QCOMPARE(m_fix->frames->last().first().value<ClientFrame>().listVersion, u"020"_s);
        QCOMPARE(SessionProbe::store(session).listVersion(), u"020"_s);
        QCOMPARE(SessionProbe::store(session).recipientNames(), QStringList{u"New"_s});
        QCOMPARE(SessionProbe::store(session).cannedTexts(), QStringList{u"New text"_s});
        // A lock held elsewhere is waited out quietly; the operator gets no message.
        QVERIFY2(m_fix->messenger.messages.isEmpty(), qPrintable(m_fix->messenger.lastText()));
        // Under a second between ticks, so the wait did not hold up the window thread.
        QVERIFY2(longestGapMs < 1000, qPrintable(QString::number(longestGapMs)));
    }

    // Lists stored only after a lock elsewhere has gone ask for the canned
    // texts only if no request went out meanwhile: C would drop its connection.
    void listsStoredLateLeaveALaterRequestAlone()
    {
        ClientSession &session = m_fix->start(true);
        const QString other = u"other-program"_s;
        QVERIFY(lockStoreElsewhere(session, other));
        // The operator pages once the lists have come and been refused; the
        // lock goes when the page has reached the server.
        connect(
            &session, &ClientSession::compositionCleared, this,
            [this] { m_fix->send(GoldenFrames::A); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        connect(m_fix->server.get(), &SimulatedServer::frameReceived, this,
                [&](const ClientFrame &frame) {
                    // The lock is lifted only once A has reached the server, so the lists are
                    // stored after another request has already gone out.
                    if (frame.type == 'A')
                        QSqlQuery(QSqlDatabase::database(other)).exec(u"COMMIT"_s);
                });
        QSignalSpy reported(&session, &ClientSession::transmissionReported);
        m_fix->server->setNextAnswer(
            'P', ServerFrameBuilder::lists(ClientId, u"020"_s, {{u"0003"_s, u"New"_s}}, {}));
        m_fix->server->setNextAnswer('A', ServerFrameBuilder::transmissionResult(ClientId, 0));
        m_fix->send(GoldenFrames::P);
        QTRY_COMPARE(reported.size(), 1);
        // The recipients appear only after the COMMIT, once the lock is gone.
        QTRY_COMPARE_WITH_TIMEOUT(SessionProbe::store(session).recipientNames(),
                                  QStringList{u"New"_s}, 10000);
        QSqlDatabase::removeDatabase(other);
        // The sentinel: a request answered after the lists were stored.
        m_fix->server->setNextAnswer('R', ServerFrameBuilder::registrationResult(ClientId, '0'));
        m_fix->send(GoldenFrames::R);
        QTRY_COMPARE(m_fix->messenger.lastText(),
                     u"The Client ID has been used. Please use another Client ID!"_s);
        // No C between A and R: the late-stored lists did not ask for the canned texts.
        QCOMPARE(m_fix->receivedTypes(), (QList<char>{'P', 'A', 'R'}));
        // The version stays at 010, because the canned texts that would carry the new version
        // never came.
        QCOMPARE(SessionProbe::store(session).listVersion(), u"010"_s);
    }

    void listsAreStoredAsOneSet()
    {
        ClientSession &session = m_fix->start(true);
        ClientStore &store = SessionProbe::store(session);
        store.replaceRecipients({{u"0001"_s, u"Old"_s}});
        store.replaceGroups({{u"0002"_s, u"Team"_s}});
        store.setListVersion(u"010"_s);
        QSqlQuery trigger(QSqlDatabase::database(store.connectionName()));
        // Every insert into group_list now aborts with "refused". This happens after the
        // recipients may already have been written in the same store step.
        QVERIFY(trigger.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON group_list "
                             u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        const QList<ListRecord> groups{{u"0009"_s, u"New team"_s}};
        m_fix->server->setNextAnswer(
            'P', ServerFrameBuilder::lists(ClientId, u"020"_s, {{u"0003"_s, u"New"_s}}, groups));
        m_fix->send(GoldenFrames::P);
        // The message carries the engine's own error text.
        QTRY_VERIFY(m_fix->messenger.lastText().contains(u"refused"_s));
        // Version, recipients and groups are all unchanged, so the partial recipient write was
        // undone together with the rest.
        QCOMPARE(store.listVersion(), u"010"_s);
        QCOMPARE(store.recipientNames(), QStringList{u"Old"_s});
        QCOMPARE(store.groupNames(), QStringList{u"Team"_s});
    }

    // A full disk is said once, in the engine's words, with no noise after it.
    void fullDatabaseIsSaidOnce_data()
    {
        QTest::addColumn<char>("request");
        QTest::newRow("report") << 'H';
        QTest::newRow("lists") << 'P';
    }
    void fullDatabaseIsSaidOnce()
    {
        QFETCH(char, request);
        ClientSession &session = m_fix->start(true);
        QSqlQuery pragma(QSqlDatabase::database(SessionProbe::store(session).connectionName()));
        QVERIFY(pragma.exec(u"PRAGMA page_count"_s) && pragma.next());
        const int pages = pragma.value(0).toInt();
        // Limiting the file to its present page count makes any write that needs a new page fail
        // as "full".
        QVERIFY(pragma.exec(u"PRAGMA max_page_count = %1"_s.arg(pages)));
        QList<ListRecord> many;
        for (int i = 0; i < 300; ++i)
            many.append({u"%1"_s.arg(i, 4, 10, QChar(u'0')), u"Recipient %1"_s.arg(i)});
        m_fix->server->setNextAnswer('P', ServerFrameBuilder::lists(ClientId, u"020"_s, many, {}));
        const QList<QByteArray> parts =
            ServerFrameBuilder::reportParts(ClientId, reportRecords(4000));
        m_fix->server->setNextAnswer('H', parts.join());
        // Both answers are set up, but each row sends only one request, so only the matching
        // answer is used.
        m_fix->send(request == 'H' ? GoldenFrames::H : GoldenFrames::P);
        QTRY_VERIFY(!m_fix->messenger.messages.isEmpty());
        QTRY_VERIFY(!SessionProbe::link(session)->isConnectionOpen());
        // The sentinel: a request answered after the failure.
        QSignalSpy granted(&session, &ClientSession::registrationAccepted);
        m_fix->server->setNextAnswer('R', ServerFrameBuilder::registrationResult(ClientId, '0'));
        m_fix->send(GoldenFrames::R);
        QTRY_COMPARE(m_fix->messenger.lastText(),
                     u"The Client ID has been used. Please use another Client ID!"_s);
        QStringList texts;
        for (const RecordingMessenger::Message &message : std::as_const(m_fix->messenger.messages))
            texts.append(message.text);
        // Exactly two messages: the full-disk one and the sentinel's. No further errors followed
        // the failure.
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.first().contains(u"full"_s), qPrintable(texts.join(u" | "_s)));
    }

    void databaseErrorWhileClosingIsShown()
    {
        ClientSession &session = m_fix->start(true);
        // CloseAllowed is set to false so that mayClose() goes through the store, where the
        // dropped Version table makes the read fail.
        SessionProbe::state(session).CloseAllowed = false;
        QSqlQuery drop(QSqlDatabase::database(SessionProbe::store(session).connectionName()));
        QVERIFY(drop.exec(u"DROP TABLE Version"_s));
        // The close is still allowed; the database error is only shown to the operator.
        QVERIFY(session.mayClose());
        QVERIFY(m_fix->messenger.lastText().contains(u"Version"_s));
        QVERIFY(m_fix->frames->isEmpty());
    }

    // A directory where the lock cannot be made is not "in use by another client".
    void unusableDirectorySaysWhy()
    {
        // A regular file named "file" stands where the client expects a directory.
        m_fix->directory.write(u"file"_s, "not a directory");
        ClientSession session(m_fix->messenger, m_fix->clock, {.discoveryPort = 0});
        QVERIFY(!session.start(m_fix->directory.filePath(u"file"_s)));
        QCOMPARE(m_fix->messenger.lastText(),
                 u"The directory %1 cannot be used: it is not a directory"_s.arg(
                     m_fix->directory.filePath(u"file"_s)));
    }

    void clientMdbThatIsADirectoryIsNamed()
    {
        // A directory takes the place of Client.mdb.
        QVERIFY(QDir(m_fix->directory.path()).mkdir(ClientStore::FileName));
        ClientSession &session = m_fix->start(false);
        session.signOn();
        // No lists can be composed, and nullopt is returned instead.
        QVERIFY(session.composeLists() == std::nullopt);
        QVERIFY(!m_fix->messenger.messages.isEmpty());
        QCOMPARE(m_fix->messenger.messages.first().text,
                 u"The database file %1 cannot be opened: it is not a regular file."_s.arg(
                     m_fix->directory.filePath(ClientStore::FileName)));
        // Every message shown has some text.
        for (const RecordingMessenger::Message &message : std::as_const(m_fix->messenger.messages))
            QVERIFY(!message.text.trimmed().isEmpty());
    }

    // A frame longer than the client can hold is dropped, and the operator is told.
    void frameTooLongIsSaid()
    {
        ClientSession &session = m_fix->start(true);
        QList<ListRecord> many;
        // 400 recipients with long names make a lists frame larger than the client can hold.
        for (int i = 0; i < 400; ++i)
            many.append({u"%1"_s.arg(i, 4, 10, QLatin1Char('0')), u"Recipient number %1"_s.arg(i)});
        m_fix->server->setNextAnswer('P', ServerFrameBuilder::lists(ClientId, u"018"_s, many, {}));
        QSignalSpy failures(&session, &ClientSession::statusFailure);
        session.fetchLists();
        QTRY_COMPARE(failures.size(), 1);
        QVERIFY2(failures.first().first().toString().contains(u"too long"_s),
                 qPrintable(failures.first().first().toString()));
        QVERIFY(!SessionProbe::link(session)->isConnectionOpen());
    }

    void serverAddressTooLongIsSaid()
    {
        ClientSession &session = m_fix->start(true);
        // 3000 characters, above the 255 allowed, so nothing is sent.
        SessionProbe::state(session).CurrentServerIP = QString(3000, u'a');
        m_fix->send(GoldenFrames::P);
        QTRY_COMPARE(m_fix->messenger.messages.size(), 1);
        QCOMPARE(m_fix->messenger.lastText(),
                 u"The server address is too long (3000 characters; at most 255). Nothing was "
                 u"sent."_s);
        QVERIFY(m_fix->frames->isEmpty());
    }

    void secondClientInTheSameDirectoryIsRefused()
    {
        m_fix->start(true);
        ClientSession second(m_fix->messenger, m_fix->clock, {.discoveryPort = 0});
        // The first client still holds the directory, so the second is refused and never counts as
        // started.
        QVERIFY(!second.start(m_fix->directory.path()));
        QVERIFY(!second.isStarted());
        QVERIFY(m_fix->messenger.lastText().contains(u"in use by another running client"_s));
        // Destroying the first session gives up the directory, so a third client can start there.
        m_fix->session.reset();
        ClientSession third(m_fix->messenger, m_fix->clock, {.discoveryPort = 0});
        QVERIFY(third.start(m_fix->directory.path()));
    }
};

QTEST_GUILESS_MAIN(TestHostileServer)
#include "test_hostile_server.moc"
