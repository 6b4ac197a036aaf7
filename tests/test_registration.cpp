// The registration window against the simulated server: what it shows when
// it opens, the client ID's key rule, the checks before Register, the
// identity it sends and stores, Version Update, and the wait while a request
// of the window is out.
#include "ManualClock.h"
#include "RecordedServer.h"
#include "RecordingMessenger.h"
#include "ServerFrameBuilder.h"
#include "SessionProbe.h"
#include "SimulatedServer.h"
#include "WindowsFixture.h"
#include "WorkingDirectory.h"
#include "link/ServerLink.h"
#include "registration/RegistrationRules.h"
#include "store/ClientStore.h"
#include "ui/ClientWindows.h"
#include "ui/Mnemonics.h"
#include "ui/TfmRegSer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The client ID in the registration that storedHere builds; storedIdIsKeptAndSignsOnAgain expects
// the window to show this ID and to send it again.
const QString StoredId = u"DESK01"_s;

// One client in a working directory of its own, with the shipped language
// file and optionally a stored registration.
struct Client : WindowsFixture {
    // The language file, the stored registration and the list version go into the working
    // directory before createWindows, so the windows find them when they are built. The tests pass
    // std::nullopt for a first run. The list version shows in lblVer: the default 000 reads 0 in
    // firstRunOffersADefaultServerAndAnEditableId, and 017 reads 1.7 in
    // storedIdIsKeptAndSignsOnAgain.
    explicit Client(std::optional<Registration> stored, const QString &listVersion = u"000"_s)
    {
        directory.copyData(u"Language.ini"_s);
        seed(stored, listVersion);
        createWindows();
    }

    TfmRegSer &regSer() { return windows->fmRegSer(); }
    // Looks up a child of the registration window by its object name. The tests rely on the names
    // txtIP, edtPort, edtClientID and edtNull.
    QLineEdit *edit(const QString &name) { return regSer().component<QLineEdit>(name); }
    QPushButton *button(const QString &name) { return regSer().component<QPushButton>(name); }
    QString text(const QString &name) { return edit(name)->text(); }

    // The main window shown (which signs on), then Setting.
    void openSettings()
    {
        form().show();
        form().component<QAction>(u"SettSetting1"_s)->trigger();
        QVERIFY(regSer().isVisible());
        // Waiting until the window is active gives it keyboard focus. The focus checks in
        // clientIdTakesTwelveCharacters need that focus, since they follow where focus moves after
        // a key.
        regSer().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&regSer()));
    }
    void type(const QString &name, const QString &typed)
    {
        edit(name)->clear();
        QTest::keyClicks(edit(name), typed);
    }
    void fill(const QString &ip, const QString &port, const QString &id)
    {
        type(u"txtIP"_s, ip);
        type(u"edtPort"_s, port);
        type(u"edtClientID"_s, id);
    }
    void click(const QString &name) { QTest::mouseClick(button(name), Qt::LeftButton); }
};

// Each recorded signal carries the frame as its first argument. The list keeps the order in which
// the spy recorded them.
QList<ClientFrame> framesOf(const QSignalSpy &spy)
{
    QList<ClientFrame> frames;
    for (const QList<QVariant> &arguments : spy)
        frames.append(arguments.at(0).value<ClientFrame>());
    return frames;
}

// Joins the type character of each frame into one string, so frames of types R, P and C in that
// order compare as RPC.
QString typesOf(const QSignalSpy &spy)
{
    QString types;
    for (const ClientFrame &frame : framesOf(spy))
        types += QLatin1Char(frame.type);
    return types;
}

} // namespace

class TestRegistration : public QObject {
    Q_OBJECT

private:
    // Made anew for each test function: init starts the server and the spy, and cleanup stops
    // them, so each test begins with an empty spy.
    std::unique_ptr<SimulatedServer> m_server;
    std::unique_ptr<QSignalSpy> m_frames;

    // Points at the simulated server on the loopback address, so a client seeded with this
    // registration signs on to this test's server. The port is read from the running server, not
    // fixed.
    Registration storedHere(const QString &id = StoredId) const
    {
        return {id, u"127.0.0.1"_s, m_server->serverPort()};
    }

private Q_SLOTS:
    void init() { QVERIFY(RecordedServer::start(m_server, m_frames)); }
    void cleanup() { RecordedServer::stop(m_server, m_frames); }

    void firstRunOffersADefaultServerAndAnEditableId()
    {
        Client client(std::nullopt);
        client.openSettings();

        QCOMPARE(client.regSer().windowTitle(), u"Quorvel Client Register"_s);
        QCOMPARE(client.text(u"txtIP"_s), u"127.0.0.1"_s);
        QCOMPARE(client.text(u"edtPort"_s), u"1024"_s);
        QCOMPARE(client.text(u"edtClientID"_s), QString());
        QVERIFY(client.edit(u"edtClientID"_s)->isEnabled());
        QVERIFY(!client.button(u"btnRecpt"_s)->isEnabled());
        QCOMPARE(client.regSer().component<QLabel>(u"lblVer"_s)->text(), u"0"_s);
        QVERIFY(m_frames->isEmpty());
    }

    // Each row sets a language name before the window opens. The last row differs from English
    // only in case and expects the English texts and places. By the column comment, edtClientID
    // shares its left edge with edtPort, the second entry.
    void titleCaptionsAndPlacesPerLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("registerCaption");
        QTest::addColumn<QList<int>>(
            "places"); // txtIP, edtPort and edtClientID, lblVer left; btnRecpt width
        // clang-format off
        QTest::newRow("English") << u"English"_s << u"Quorvel Client Register"_s << u"Register"_s << QList<int>{99, 99, 145, 140};
        QTest::newRow("German") << u"German"_s << u"Quorvel Client registrieren"_s << u"Registrieren"_s << QList<int>{100, 100, 160, 140};
        QTest::newRow("Dutch") << u"Dutch"_s << u"Quorvel Client registreren"_s << u"Registreren"_s << QList<int>{105, 105, 175, 140};
        QTest::newRow("Italian") << u"Italian"_s << u"Quorvel Client"_s << u"Registra"_s << QList<int>{145, 105, 175, 160};
        QTest::newRow("no such language") << u"english"_s << u"Quorvel Client Register"_s << u"Register"_s << QList<int>{99, 99, 145, 140};
        // clang-format on
    }
    // CurrentLanguage is set after the windows are built but before the window is shown, so texts
    // and places are applied when it opens. The Register caption is compared without its mnemonic
    // marker, so the check holds whatever letter carries it.
    void titleCaptionsAndPlacesPerLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, registerCaption);
        QFETCH(QList<int>, places);
        Client client(std::nullopt);
        client.state().CurrentLanguage = language;
        client.openSettings();

        QCOMPARE(client.regSer().windowTitle(), title);
        QCOMPARE(Mnemonics::withoutMarker(client.button(u"btnReg"_s)->text()), registerCaption);
        QCOMPARE(client.edit(u"txtIP"_s)->x(), places.at(0));
        QCOMPARE(client.edit(u"edtPort"_s)->x(), places.at(1));
        QCOMPARE(client.edit(u"edtClientID"_s)->x(), places.at(1));
        QCOMPARE(client.regSer().component<QLabel>(u"lblVer"_s)->x(), places.at(2));
        QCOMPARE(client.button(u"btnRecpt"_s)->width(), places.at(3));
    }

    // With a stored registration, opening the window signs on by itself, and the server receives
    // R, P and C. The ID field is then locked, Register is off, btnRecpt is on, and the port shown
    // is the server's.
    void storedIdIsKeptAndSignsOnAgain()
    {
        Client client(storedHere(), u"017"_s);
        client.openSettings();
        QTRY_COMPARE(typesOf(*m_frames), u"RPC"_s);

        QCOMPARE(client.text(u"edtClientID"_s), StoredId);
        QVERIFY(!client.edit(u"edtClientID"_s)->isEnabled());
        QCOMPARE(client.text(u"edtPort"_s), QString::number(m_server->serverPort()));
        QCOMPARE(client.regSer().component<QLabel>(u"lblVer"_s)->text(), u"1.7"_s);
        QVERIFY(!client.button(u"btnReg"_s)->isEnabled());
        QVERIFY(client.button(u"btnRecpt"_s)->isEnabled());

        // Refused at sign-on, Register stays: another try goes out as a sign-on again.
        client.button(u"btnReg"_s)->setEnabled(true);
        // Register is enabled by hand to reach the path kept for a refused sign-on. In RPCRPC the
        // frame at index 3 is the new R. It carries flag 0 and the stored ID, where a new
        // registration sends flag 1.
        client.click(u"btnReg"_s);
        QTRY_COMPARE(typesOf(*m_frames), u"RPCRPC"_s);
        QCOMPARE(framesOf(*m_frames).at(3).registrationFlag, '0');
        QCOMPARE(framesOf(*m_frames).at(3).clientId, StoredId);
    }

    void clientIdTakesTwelveCharacters()
    {
        Client client(std::nullopt);
        client.openSettings();
        QLineEdit *id = client.edit(u"edtClientID"_s);
        id->setFocus();
        QTest::keyClicks(id, u"ABCDEFGHIJKL"_s);
        QCOMPARE(id->text(), u"ABCDEFGHIJKL"_s);

        // A key that adds a character is discarded and the focus leaves the field.
        QTest::keyClick(id, Qt::Key_M);
        QCOMPARE(id->text(), u"ABCDEFGHIJKL"_s);
        // QTRY polls, because the move to edtNull need not have happened when keyClick returns.
        QTRY_COMPARE(QApplication::focusWidget(), client.edit(u"edtNull"_s));
        // The cursor keys, Delete and Backspace still work on a full field.
        id->setFocus();
        QTRY_VERIFY(id->hasFocus());
        // Home puts the cursor at 0 and Right at 1, so Delete removes B. Typing B then puts it
        // back, because the text is eleven characters long again.
        id->setCursorPosition(12);
        QTest::keyClick(id, Qt::Key_Home);
        QCOMPARE(id->cursorPosition(), 0);
        QTest::keyClick(id, Qt::Key_Right);
        QCOMPARE(id->cursorPosition(), 1);
        QTest::keyClick(id, Qt::Key_Delete);
        QCOMPARE(id->text(), u"ACDEFGHIJKL"_s);
        QTest::keyClicks(id, u"B"_s);
        QCOMPARE(id->text(), u"ABCDEFGHIJKL"_s);
        QTest::keyClick(id, Qt::Key_End);
        // End and Backspace remove L, leaving eleven characters. Focus stays in the field because
        // no key added a character past twelve.
        QTest::keyClick(id, Qt::Key_Backspace);
        QCOMPARE(id->text(), u"ABCDEFGHIJK"_s);
        QVERIFY(id->hasFocus());
        // Blanks around the ID do not count towards the twelve.
        id->setText(u" ABCDEFGHIJ"_s);
        QTest::keyClicks(id, u"K"_s);
        QCOMPARE(id->text(), u" ABCDEFGHIJK"_s);
    }

    // The rows show the order of the checks: IP first, then whether a port is given, then the ID.
    // The port's number rule comes only after all three are filled. So blank port with an empty ID
    // reports the port, while port abc with an empty ID reports the missing ID.
    void fieldsAreCheckedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        const QString noIp = u"Please input Server IP."_s;
        const QString noPort = u"Please input Server Port."_s;
        const QString noId = u"Please input Client ID."_s;
        const QString badPort = u"Server Port must be a whole number from 1 to 65535."_s;
        // clang-format off
        QTest::newRow("all empty")         << u""_s        << u""_s      << u""_s     << noIp;
        QTest::newRow("blank IP")          << u"   "_s     << u"1024"_s  << u"NEW1"_s << noIp;
        QTest::newRow("blank port")        << u"1.2.3.4"_s << u"  "_s    << u""_s     << noPort;
        QTest::newRow("blank ID")          << u"1.2.3.4"_s << u"1024"_s  << u"  "_s   << noId;
        QTest::newRow("empty ID, bad port") << u"1.2.3.4"_s << u"abc"_s  << u""_s     << noId;
        QTest::newRow("port not a number") << u"1.2.3.4"_s << u"abc"_s   << u"NEW1"_s << badPort;
        QTest::newRow("port 0")            << u"1.2.3.4"_s << u"0"_s     << u"NEW1"_s << badPort;
        QTest::newRow("port 65536")        << u"1.2.3.4"_s << u"65536"_s << u"NEW1"_s << badPort;
        QTest::newRow("port with a sign")  << u"1.2.3.4"_s << u"+80"_s   << u"NEW1"_s << badPort;
        QTest::newRow("port with a point") << u"1.2.3.4"_s << u"80.5"_s  << u"NEW1"_s << badPort;
        // clang-format on
    }
    // Exactly one message appears, under the window's title. No server IP reaches the state and
    // the link stays closed. After a 20 ms wait for anything in flight, the server still has no
    // frame.
    void fieldsAreCheckedBeforeAnythingIsSent()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, id);
        QFETCH(QString, message);
        Client client(std::nullopt);
        client.openSettings();
        client.fill(ip, port, id);
        client.click(u"btnReg"_s);

        QCOMPARE(client.messenger.messages.size(), 1);
        QCOMPARE(client.messenger.lastText(), message);
        QCOMPARE(client.messenger.messages.first().title, u"Quorvel Client"_s);
        QVERIFY(client.state().CurrentServerIP.isEmpty());
        QVERIFY(!SessionProbe::link(client.session())->isConnectionOpen());
        QTest::qWait(20);
        QVERIFY(m_frames->isEmpty());
    }

    // A 0 in the port column marks a refused text: the test turns an empty result into 0 with
    // value_or. Blanks around the number are trimmed and 0080 reads as 80. A sign, an inner blank
    // or a value past the int range gives no port.
    void portNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // 0: refused
        // clang-format off
        QTest::newRow("lowest")          << u"1"_s           << 1;
        QTest::newRow("highest")         << u"65535"_s       << 65535;
        QTest::newRow("blanks around")   << u" 1024 "_s      << 1024;
        QTest::newRow("leading zeros")   << u"0080"_s        << 80;
        QTest::newRow("negative")        << u"-1"_s          << 0;
        QTest::newRow("blank inside")    << u"10 24"_s       << 0;
        QTest::newRow("beyond any int")  << u"99999999999"_s << 0;
        // clang-format on
    }
    void portNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QCOMPARE(int(RegistrationRules::portNumber(text).value_or(0)), port);
    }

    // A stored port of 0 is reported once, when the main window first shows, and the registration
    // window opens with 0 in the port field. Hiding and showing the main window again brings no
    // second message, does not reopen the window and sends nothing.
    void storedPortThatCannotWorkIsReportedOnce()
    {
        Client client(Registration{StoredId, u"127.0.0.1"_s, 0});
        client.form().show();
        QCOMPARE(client.messenger.messages.size(), 1);
        QCOMPARE(client.messenger.lastText(),
                 u"Server Port must be a whole number from 1 to 65535."_s);
        // The operator is taken where the port can be corrected.
        QTRY_VERIFY(client.regSer().isVisible());
        QCOMPARE(client.text(u"edtPort"_s), u"0"_s);

        client.regSer().hide();
        client.form().hide();
        client.form().show();
        QTest::qWait(20);
        QCOMPARE(client.messenger.messages.size(), 1);
        QVERIFY(!client.regSer().isVisible());
        QVERIFY(m_frames->isEmpty());
    }

    // Blanks are typed around the IP, the port and the ID. Every frame carries NEW01, and the
    // state and the store hold the trimmed IP and the server's port. The first frame's flag is 1.
    // After success, Register is off while btnRecpt and the main window's btnSend are on.
    void identityIsSentAndStoredTrimmed()
    {
        Client client(std::nullopt);
        client.openSettings();
        const QString port = QString::number(m_server->serverPort());
        client.fill(u" 127.0.0.1  "_s, u" "_s + port, u"  NEW01 "_s);
        client.click(u"btnReg"_s);

        QTRY_COMPARE(typesOf(*m_frames), u"RPC"_s);
        for (const ClientFrame &frame : framesOf(*m_frames))
            QCOMPARE(frame.clientId, u"NEW01"_s);
        QCOMPARE(framesOf(*m_frames).first().registrationFlag, '1');
        QCOMPARE(client.state().CurrentServerIP, u"127.0.0.1"_s);
        QCOMPARE(client.messenger.lastText(), u"Register Success!"_s);
        QCOMPARE(SessionProbe::store(client.session()).readRegistration()->clientName, u"NEW01"_s);
        QCOMPARE(SessionProbe::store(client.session()).readRegistration()->serverIp,
                 u"127.0.0.1"_s);
        QCOMPARE(SessionProbe::store(client.session()).readRegistration()->serverPort,
                 m_server->serverPort());
        QVERIFY(!client.button(u"btnReg"_s)->isEnabled());
        QVERIFY(client.button(u"btnRecpt"_s)->isEnabled());
        QVERIFY(client.form().component<QPushButton>(u"btnSend"_s)->isEnabled());
    }

    void refusedThenAcceptedWithAShorterId_data()
    {
        QTest::addColumn<char>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("ID in use")
            << '0' << u"The Client ID has been used. Please use another Client ID!"_s;
        QTest::newRow("server full")
            << '2' << u"System reached the maximum number, please log later!"_s;
    }
    // The refusal answer set here is used by the first R only. The second R, sent with SHORT07, is
    // accepted, which the sequence RRPC shows.
    void refusedThenAcceptedWithAShorterId()
    {
        QFETCH(char, refusal);
        QFETCH(QString, message);
        Client client(std::nullopt);
        client.openSettings();
        const QString port = QString::number(m_server->serverPort());
        m_server->setNextAnswer('R',
                                ServerFrameBuilder::registrationResult(u"LONGID0123"_s, refusal));
        client.fill(u"127.0.0.1"_s, port, u"LONGID0123"_s);
        client.click(u"btnReg"_s);
        QTRY_COMPARE(client.messenger.lastText(), message);
        QVERIFY(!SessionProbe::store(client.session()).readRegistration());
        QVERIFY(client.button(u"btnReg"_s)->isEnabled());

        client.type(u"edtClientID"_s, u"SHORT07"_s);
        client.click(u"btnReg"_s);
        QTRY_COMPARE(typesOf(*m_frames), u"RRPC"_s);
        // Skips the first frame, the refused R, which carried LONGID0123.
        for (const ClientFrame &frame : framesOf(*m_frames).mid(1))
            QCOMPARE(frame.clientId, u"SHORT07"_s);
        // ClientIDBytes holds twelve bytes. SHORT07 takes seven, and the five after it are zero,
        // so nothing of the ten-character LONGID0123 remains there.
        QCOMPARE(QByteArray(client.state().ClientIDBytes.data(), 12),
                 QByteArray("SHORT07\0\0\0\0\0", 12));
        QCOMPARE(SessionProbe::store(client.session()).readRegistration()->clientName,
                 u"SHORT07"_s);
    }

    // The client is seeded with list version 000, yet the label reads 1.7 at the end.
    void versionUpdateFetchesTheListsForTheOperator()
    {
        Client client(storedHere());
        client.openSettings();
        QTRY_COMPARE(typesOf(*m_frames), u"RPC"_s);
        QTRY_COMPARE(client.messenger.messages.size(), 1); // Register Success!

        client.click(u"btnRecpt"_s);
        // Checked straight after the click, before any answer is processed. The update itself adds
        // P and C to the frames already sent, giving RPCPC.
        QCOMPARE(client.state().ListUpdateMode, ListUpdateMode::Operator);
        QTRY_COMPARE(client.messenger.lastText(), u"Version update Success!"_s);
        QCOMPARE(typesOf(*m_frames), u"RPCPC"_s);
        QCOMPARE(client.regSer().component<QLabel>(u"lblVer"_s)->text(), u"1.7"_s);
    }

    void waitShowsWhileARequestOfTheWindowIsOut()
    {
        Client client(std::nullopt);
        client.openSettings();
        const QString port = QString::number(m_server->serverPort());
        client.fill(u"127.0.0.1"_s, port, u"NEW01"_s);

        // No answer: the wait stays until another request replaces it.
        m_server->setNextAnswer('R', {});
        client.click(u"btnReg"_s);
        QCOMPARE(client.regSer().cursor().shape(), Qt::BusyCursor);
        QCOMPARE(client.form().statusMessage(), u"Register …"_s);
        // The status text is still there 50 ms after the R frame reached the server, so it does
        // not vanish on its own within that span.
        QTRY_COMPARE(m_frames->size(), 1);
        QTest::qWait(50);
        QCOMPARE(client.form().statusMessage(), u"Register …"_s);
        m_server->setNextAnswer('P', {});
        // A P request sent through the session replaces the outstanding R. The busy cursor and the
        // status text go at once, without an answer to either request.
        SessionProbe::sendRequest(client.session(), 'P');
        QCOMPARE(client.regSer().cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(client.form().statusMessage(), QString());

        // The answer ends it.
        client.click(u"btnReg"_s);
        // The status text is set as soon as the click returns, and the answer clears it again.
        QVERIFY(!client.form().statusMessage().isEmpty());
        QTRY_COMPARE(client.messenger.lastText(), u"Register Success!"_s);
        QCOMPARE(client.regSer().cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(client.form().statusMessage(), QString());

        // So does a failure.
        quint16 closedPort = 0;
        {
            // Listening on port 0 lets the system pick a free loopback port. The server closes
            // when probe leaves the block, so nothing listens on closedPort afterwards.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
            closedPort = probe.serverPort();
        }
        // The success above turned Register off, so it is turned on by hand to send once more.
        client.button(u"btnReg"_s)->setEnabled(true);
        client.type(u"edtPort"_s, QString::number(closedPort));
        client.click(u"btnReg"_s);
        QCOMPARE(client.regSer().cursor().shape(), Qt::BusyCursor);
        QTRY_COMPARE(client.messenger.lastText(),
                     u"A connection request that was already accepted could not be completed."_s);
        QCOMPARE(client.regSer().cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(client.form().statusMessage(), QString());
    }
};

// QTEST_MAIN builds a QApplication, which the tests need because they show widgets.
QTEST_MAIN(TestRegistration)
#include "test_registration.moc"
