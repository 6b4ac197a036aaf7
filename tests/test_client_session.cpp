// The session without windows: sign-on and its chain of answers, the
// requests it sends, and the close flow, against the simulated server.
#include "GoldenFrames.h"
#include "RecordingMessenger.h"
#include "ServerFrameBuilder.h"
#include "SessionFixture.h"
#include "SessionProbe.h"
#include "SimulatedServer.h"
#include "WorkingDirectory.h"
#include "link/ServerLink.h"
#include "session/ClientSession.h"
#include "store/ClientStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Tests drive a ClientSession through SessionFixture, which starts it against SimulatedServer,
// records each frame the server receives (frames, receivedTypes) and collects shown messages in
// RecordingMessenger. SessionProbe reads and sets the session's state and store, and sends single
// frames, where the public interface offers no way in. Answers arrive asynchronously, so the QTRY_
// macros spin the event loop until a condition holds, while plain QCOMPARE checks only what
// happened synchronously. ClientId is the client name the built frames carry and the registration
// is compared against.
const QString ClientId = u"DESK01"_s;

} // namespace

// Lets ListUpdateMode be a QTest data column and be taken out with QFETCH in
// answersToTheFollowUpAreHandled.
Q_DECLARE_METATYPE(ListUpdateMode)

class TestClientSession : public QObject {
    Q_OBJECT

private:
    // Rebuilt before and destroyed after every test function by init and cleanup, so no server,
    // directory, messenger or session state carries over between tests.
    std::unique_ptr<SessionFixture> m_fix;

private Q_SLOTS:
    void init() { m_fix = std::make_unique<SessionFixture>(); }
    void cleanup() { m_fix.reset(); }

    void signOnRunsTheChainAndAnnouncesIt()
    {
        // start(true) gives a session that signs on when asked; with start(false), as
        // unregisteredSessionSendsNothing shows, signOn sends nothing and loads no registration.
        ClientSession &session = m_fix->start(true);
        // Spies are attached before signOn so emissions during it are caught.
        QSignalSpy loaded(&session, &ClientSession::registrationLoaded);
        QSignalSpy accepted(&session, &ClientSession::registrationAccepted);
        QSignalSpy version(&session, &ClientSession::listVersionChanged);
        QSignalSpy lists(&session, &ClientSession::listsChanged);
        session.signOn();

        // Checked without waiting: registrationLoaded is emitted within signOn itself, while the
        // lists need the event loop.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().first().value<Registration>().clientName, ClientId);
        QTRY_COMPARE(lists.size(), 1);
        // The sign-on chain sends R, then P, then C, each after the answer to the one before.
        QCOMPARE(m_fix->receivedTypes(), (QList<char>{'R', 'P', 'C'}));
        QCOMPARE(m_fix->frames->first().first().value<ClientFrame>().registrationFlag, '0');
        QCOMPARE(accepted.size(), 1);
        // The version text comes from the simulated server's answer within the chain.
        QCOMPARE(version.first().first().toString(), u"1.7"_s);
        QCOMPARE(SessionProbe::store(session).cannedTexts(), m_fix->server->state().data.canned);
        // After sign-on the window may not close at once; closing must first go through the
        // server, as closeAsksTheServerThenWaits shows.
        QVERIFY(!SessionProbe::state(session).CloseAllowed);
        QCOMPARE(m_fix->messenger.lastText(), u"Register Success!"_s);
        // The product title is the selected language's; without the main window
        // no language has been selected, so it is empty.
        QCOMPARE(m_fix->messenger.messages.last().title, QString());
    }

    // A Load Default killed between its two writes leaves the backup: the
    // next start puts the language file back from it and says so; what a
    // killed write left beside the file goes.
    void startRestoresAMissingLanguageFileFromItsBackup()
    {
        const QByteArray german = "[Setting]\r\nLanguage=German\r\n";
        m_fix->directory.write(u"Language.bak"_s, german);
        // A leftover of a killed write beside the file; it must be removed on start.
        m_fix->directory.write(u"Language.ini.a1B2c3"_s, "half");
        // Shares the prefix but is not such a leftover, so it must survive: only the killed
        // write's remains are removed.
        m_fix->directory.write(u"Language.ini.backup"_s, "the operator's");
        ClientSession &session = m_fix->start(false);
        QCOMPARE(SessionProbe::state(session).CurrentLanguage, u"German"_s);
        QCOMPARE(m_fix->messenger.lastText(),
                 u"The language file %1 was missing and has been restored from %2."_s.arg(
                     m_fix->directory.filePath(u"Language.ini"_s),
                     m_fix->directory.filePath(u"Language.bak"_s)));
        QFile restored(m_fix->directory.filePath(u"Language.ini"_s));
        QVERIFY(restored.open(QIODevice::ReadOnly));
        QCOMPARE(restored.readAll(), german);
        QVERIFY(!QFile::exists(m_fix->directory.filePath(u"Language.ini.a1B2c3"_s)));
        QVERIFY(QFile::exists(m_fix->directory.filePath(u"Language.ini.backup"_s)));
    }

    void startNamesALanguageFileItCannotUse()
    {
        // A FIFO: a link in its place would make the whole directory refused.
        QCOMPARE(
            ::mkfifo(QFile::encodeName(m_fix->directory.filePath(u"Language.ini"_s)).constData(),
                     0600),
            0);
        // The language is settled on start, whether or not a registration exists.
        ClientSession &session = m_fix->start(false);
        // A file that cannot be used gives English and the message naming the file.
        QCOMPARE(SessionProbe::state(session).CurrentLanguage, u"English"_s);
        QCOMPARE(m_fix->messenger.lastText(),
                 u"The language file %1 cannot be used: it is not a regular file. The English "
                 u"texts are shown."_s.arg(m_fix->directory.filePath(u"Language.ini"_s)));
    }

    void unregisteredSessionSendsNothing()
    {
        ClientSession &session = m_fix->start(false);
        QSignalSpy loaded(&session, &ClientSession::registrationLoaded);
        QSignalSpy started(&session, &ClientSession::requestStarted);
        session.signOn();
        // Without a registration no chain runs, so closing needs no server round trip.
        QVERIFY(session.mayClose());
        // A request of the test's own: nothing of signing on may come before it.
        m_fix->send(GoldenFrames::P);
        // The first request the session reports must be the test's own P, proving signOn queued
        // nothing.
        QTRY_VERIFY(!started.isEmpty());
        QCOMPARE(started.first().at(0).value<RequestKind>(), RequestKind::ListRequest);
        // No registration was loaded, so registrationLoaded never fired.
        QVERIFY(loaded.isEmpty());
    }

    // A notice "2" asks for the lists as the server's update; lists that
    // answer the follow-up themselves leave the update's mode as it was.
    void answersToTheFollowUpAreHandled_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<ListUpdateMode>("modeBefore");
        QTest::addColumn<QList<char>>("sent");
        QTest::addColumn<QString>("message"); // empty: none
        // The notice's last argument '2' is the notice kind this data set is about.
        const QByteArray notice = ServerFrameBuilder::listVersionNotice(ClientId, '2');
        const QByteArray lists =
            ServerFrameBuilder::lists(ClientId, u"017"_s, {{u"0042"_s, u"Zoe"_s}}, {});
        const QString selectAgain = u"Version update. Please select again!"_s;
        // clang-format off
        QTest::newRow("a 2: fetch the lists")        << notice << ListUpdateMode::Nobody     << QList<char>{'S', 'P', 'C'} << selectAgain;
        // Lists answering S directly send only C, and with mode Nobody nothing is shown.
        QTest::newRow("lists, after the sign-on")    << lists  << ListUpdateMode::Nobody     << QList<char>{'S', 'C'}      << QString();
        // Mode Operator shows the success text instead of the select-again text.
        QTest::newRow("lists, after Version Update") << lists  << ListUpdateMode::Operator << QList<char>{'S', 'C'}      << u"Version update Success!"_s;
        QTest::newRow("lists, after a notice 2")     << lists  << ListUpdateMode::Server   << QList<char>{'S', 'C'}      << selectAgain;
        // clang-format on
    }
    void answersToTheFollowUpAreHandled()
    {
        QFETCH(QByteArray, answer);
        QFETCH(ListUpdateMode, modeBefore);
        QFETCH(QList<char>, sent);
        QFETCH(QString, message);
        ClientSession &session = m_fix->start(true);
        // Set before the follow-up is sent, so the answer's handler sees this mode.
        SessionProbe::state(session).ListUpdateMode = modeBefore;
        QSignalSpy lists(&session, &ClientSession::listsChanged);
        // The server answers the next S frame with the row's frame instead of its own.
        m_fix->server->setNextAnswer('S', answer);
        SessionProbe::sendFollowUpFrame(session);
        // The message, if any, is shown in the same turn as the lists are announced.
        QTRY_COMPARE(lists.size(), 1);
        // Every row starts with the S the probe sent.
        QCOMPARE(m_fix->receivedTypes(), sent);
        QCOMPARE(m_fix->messenger.lastText(), message);
        // At most one message: none when the row expects none.
        QCOMPARE(m_fix->messenger.messages.size(), message.isEmpty() ? 0 : 1);
        // All rows end at 017; in the notice row it comes from the simulated server's own answer
        // to P.
        QCOMPARE(SessionProbe::store(session).listVersion(), u"017"_s);
    }

    void otherAnswersToTheFollowUpAreIgnored()
    {
        ClientSession &session = m_fix->start(true);
        QSignalSpy accepted(&session, &ClientSession::registrationAccepted);
        // A registration result is no valid answer to S.
        m_fix->server->setNextAnswer('S', ServerFrameBuilder::registrationResult(ClientId, '1'));
        SessionProbe::sendFollowUpFrame(session);
        QTRY_VERIFY(SessionProbe::state(session).ReceivedLength > 0); // the answer has been read
        QVERIFY(accepted.isEmpty());
        QVERIFY(m_fix->messenger.messages.isEmpty());
        // Only the S itself: the ignored answer triggered no follow-up.
        QCOMPARE(m_fix->receivedTypes(), QList<char>{'S'});
    }

    void everyRequestCarriesTheStoredVersion()
    {
        ClientSession &session = m_fix->start(true);
        session.signOn();
        // Waiting for all three chain frames first, so the chain's own steps are out before the
        // version is changed.
        QTRY_COMPARE(m_fix->frames->size(), 3);
        SessionProbe::store(session).setListVersion(u"120"_s);
        // An empty answer to P; only the request's frame is of interest.
        m_fix->server->setNextAnswer('P', {});
        SessionProbe::sendRequest(session, 'P');
        QTRY_COMPARE(m_fix->frames->size(), 4);
        // The fourth frame carries the version written directly to the store.
        QCOMPARE(m_fix->frames->last().first().value<ClientFrame>().listVersion, u"120"_s);
    }

    void closeAsksTheServerThenWaits()
    {
        ClientSession &session = m_fix->start(true);
        QSignalSpy granted(&session, &ClientSession::closeGranted);
        session.signOn();
        QTRY_VERIFY(!SessionProbe::state(session).CloseAllowed);
        QTRY_COMPARE(m_fix->frames->size(), 3);

        // mayClose refuses here and starts the close request; the grant arrives asynchronously.
        QVERIFY(!session.mayClose());
        QTRY_COMPARE(granted.size(), 1);
        // The close request goes out as frame type O.
        QCOMPARE(m_fix->receivedTypes().last(), 'O');
        QVERIFY(SessionProbe::state(session).CloseAllowed);
        QVERIFY(session.mayClose());
    }

    void closeWaitEndsOnTheSeventhTick()
    {
        ClientSession &session = m_fix->start(true);
        // Puts the session into the waiting state without running a close request.
        SessionProbe::state(session).CloseAllowed = false;
        // Ticks one to six keep waiting; tick number is printed on failure.
        for (int tick = 1; tick <= 6; ++tick)
            QVERIFY2(!session.closeWaitTick(), qPrintable(QString::number(tick)));
        // The seventh tick gives up waiting and allows the close itself.
        QVERIFY(session.closeWaitTick());
        QVERIFY(SessionProbe::state(session).CloseAllowed);
    }
};

// Runs with no GUI application; messages go to RecordingMessenger, not to windows.
QTEST_GUILESS_MAIN(TestClientSession)
#include "test_client_session.moc"
