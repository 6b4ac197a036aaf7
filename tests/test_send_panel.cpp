// The main window's send panel, driven through its widgets as an operator
// would, against the simulated server over loopback: picking recipients and
// groups, the memo and the sender field, and the pages that arrive.
#include "ManualClock.h"
#include "RecordingMessenger.h"
#include "SessionProbe.h"
#include "SimulatedServer.h"
#include "WindowsFixture.h"
#include "WorkingDirectory.h"
#include "link/ServerLink.h"
#include "store/ClientStore.h"
#include "store/QueryObject.h"
#include "ui/ClientWindows.h"
#include "ui/RegistrationRelay.h"
#include "ui/SendPanel.h"
#include "ui/TfmRegSer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Registration ID the seeded client signs on with; a page with a blank sender and an untouched
// registration window must be signed "From DESK01".
const QString ClientId = u"DESK01"_s;
// The exact text the messenger must show when Send is pressed with an empty recipient list.
const QString NoRecipients = u"Recipients List can not empty!"_s;
// Shown when recipients are picked but the memo holds nothing, or only blanks.
const QString NoMessage = u"Message can not empty!"_s;

// One client with its windows in a working directory of its own, its
// database seeded with a registration at `port` when there is one.
struct Client : WindowsFixture {
    // With std::nullopt no registration is seeded, so the windows come up with no server to sign
    // on to.
    explicit Client(std::optional<quint16> port)
    {
        if (port)
            seed(Registration{ClientId, u"127.0.0.1"_s, *port}, u"010"_s);
        createWindows();
    }
    QComboBox *combo(const QString &name) { return widget<QComboBox>(name); }
    QListWidget *list(const QString &name) { return widget<QListWidget>(name); }
    QPlainTextEdit *memo() { return widget<QPlainTextEdit>(u"memMsg"_s); }
    QLineEdit *sender() { return widget<QLineEdit>(u"edtSender"_s); }
    // Compared as text, so the tests also check the label's format: "00" before any edit, "0"
    // after the memo is emptied.
    QString counter() { return widget<QLabel>(u"lblLength"_s)->text(); }
    // Counts the rows of the client's own local report table through the store's second query. The
    // query is closed first so the new statement takes effect on open.
    int clientReportRows()
    {
        QueryObject &query = SessionProbe::store(session()).ADOQuery2();
        query.close();
        query.setStatement(u"select * from report"_s);
        query.open();
        return query.recordCount();
    }
};

// Item texts in row order, so a comparison checks the order of the lines as well as their
// contents.
QStringList lines(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// Opens the combo's list, walks to `text` with the arrow keys and takes it with Return.
bool pickFromList(QComboBox *combo, const QString &text)
{
    // An exact, case-sensitive match. A missing name returns false and fails the QVERIFY instead
    // of picking a neighbour.
    const int row = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        return false;
    // Key clicks only reach the popup once it is visible, so it is shown and awaited before
    // navigating.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }))
        return false;
    // Moves one row per key press from wherever the view's current row is. For example, from row 0
    // to row 2 takes two Down presses.
    while (view->currentIndex().row() < row)
        QTest::keyClick(view, Qt::Key_Down);
    while (view->currentIndex().row() > row)
        QTest::keyClick(view, Qt::Key_Up);
    // Return takes the row as a user's choice from the list. Success is reported only once the
    // popup has closed again.
    QTest::keyClick(view, Qt::Key_Return);
    return QTest::qWaitFor([view] { return !view->isVisible(); });
}

// Clicks the widget as an operator would, to give it focus and raise its focus handlers.
void clickInto(QWidget *widget)
{
    QWidget *target = widget;
    // A QPlainTextEdit takes mouse input on its viewport, so a click on the outer widget would
    // miss the text area.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        target = memo->viewport();
    QTest::mouseClick(target, Qt::LeftButton);
}

} // namespace

// Each test starts from init's fresh server, client and signed-on window, and cleanup tears them
// down, so no picks or pages leak between tests.
class TestSendPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void picksByKeyboardAndFromTheList();
    void typedNameIsNeverPicked();
    void deleteKeepsKindsLineForLine();
    void reloadingListsKeepsTheRecipientList();
    void memoFiltersAndCounts();
    void enterLeavesMemoAndSender();
    void panelGoneLeavesItsControlsWorking();
    void memoKeepsItsTextWhenTheWindowComesBack();
    void senderStopsAtTwelve();
    void cannedMessageThenFocusEmptiesTheMemo();
    void sendChecksMoveTheFocus();
    void pagesArriveAtTheServer();
    void pageIsSignedWithTheRegistrationClientId_data();
    void pageIsSignedWithTheRegistrationClientId();
    void vanishedRecipientIsRefused();
    void withoutServerNothingIsSentOrShown();

private:
    // Shows the window and waits until the sign-on has brought the lists.
    bool signOn(Client &client);
    // Only frames of type 'A' count as pages. Sign-on traffic and other frames the server received
    // are filtered out.
    QList<ClientFrame> pages() const;

    // Port 0 in init lets the system choose a free port; the client's registration is then seeded
    // with it.
    std::unique_ptr<SimulatedServer> m_server;
    // Created before the client, so every frame from the sign-on onwards is recorded.
    std::unique_ptr<QSignalSpy> m_frames;
    std::unique_ptr<Client> m_client;
};

// A listen failure stops the test with the server's error text, and a sign-on that never completes
// fails before any test body runs.
void TestSendPanel::init()
{
    m_server = std::make_unique<SimulatedServer>();
    QVERIFY2(m_server->listen(QHostAddress(QHostAddress::LocalHost), 0),
             qPrintable(m_server->errorString()));
    m_frames = std::make_unique<QSignalSpy>(m_server.get(), &SimulatedServer::frameReceived);
    m_client = std::make_unique<Client>(m_server->serverPort());
    QVERIFY(signOn(*m_client));
}

// Reset in dependency order: the client closes its connection while the server still exists, and
// the spy goes before the server it watches.
void TestSendPanel::cleanup()
{
    m_client.reset();
    m_frames.reset();
    m_server.reset();
}

// Readiness means two things at once. The canned-message combo must hold exactly as many entries
// as the server's canned list, and Send must be enabled.
bool TestSendPanel::signOn(Client &client)
{
    client.form().show();
    if (!QTest::qWaitForWindowActive(&client.form()))
        return false;
    const qsizetype canned = m_server->state().data.canned.size();
    return QTest::qWaitFor([&] {
        return client.combo(u"cboPreMsg"_s)->count() == canned &&
               client.widget<QPushButton>(u"btnSend"_s)->isEnabled();
    });
}

QList<ClientFrame> TestSendPanel::pages() const
{
    QList<ClientFrame> found;
    for (const QList<QVariant> &arguments : *m_frames) {
        const ClientFrame frame = arguments.at(0).value<ClientFrame>();
        if (frame.type == 'A')
            found.append(frame);
    }
    return found;
}

// The arrow keys pick. With Ann Baker shown, Down moves to Ben Carter and adds him. Picking the
// already shown "Night shift" still adds it. A second "Night Desk" is ignored. Down on the groups
// adds "Day shift", and Up returns to "Night shift", which is already listed, so nothing is added.
void TestSendPanel::picksByKeyboardAndFromTheList()
{
    Client &client = *m_client;
    QComboBox *people = client.combo(u"cboRecpt"_s);
    QComboBox *groups = client.combo(u"cboGroupList"_s);
    // Filling the lists selected their first items without picking them.
    QCOMPARE(people->currentText(), u"Ann Baker"_s);
    // Filling the combos adds nothing to the recipient list.
    QCOMPARE(client.list(u"lstRecpt"_s)->count(), 0);

    people->setFocus();
    QTest::keyClick(people, Qt::Key_Down);
    QVERIFY(pickFromList(groups, u"Night shift"_s)); // the item already shown
    QVERIFY(pickFromList(people, u"Night Desk"_s));
    QVERIFY(pickFromList(people, u"Night Desk"_s)); // twice: still one entry
    groups->setFocus();
    QTest::keyClick(groups, Qt::Key_Down);
    QTest::keyClick(groups, Qt::Key_Up);

    QCOMPARE(lines(client.list(u"lstRecpt"_s)),
             (QStringList{u"Ben Carter"_s, u"Night shift"_s, u"Night Desk"_s, u"Day shift"_s}));
    // listType runs parallel to lstRecpt, one kind per line: P for a person, G for a group.
    QCOMPARE(lines(client.list(u"listType"_s)), (QStringList{u"P"_s, u"G"_s, u"P"_s, u"G"_s}));
}

// Text typed into the editable field and confirmed with Return or with Enter never reaches either
// list. Only items taken from the combo count as picks.
void TestSendPanel::typedNameIsNeverPicked()
{
    Client &client = *m_client;
    QComboBox *people = client.combo(u"cboRecpt"_s);
    people->setFocus();
    // Cleared first so the typed name replaces the shown item instead of being appended to it.
    people->lineEdit()->clear();
    QTest::keyClicks(people, u"Karen Lopez"_s);
    QTest::keyClick(people, Qt::Key_Return);
    QTest::keyClicks(people, u"Nobody"_s);
    QTest::keyClick(people, Qt::Key_Enter);
    QCOMPARE(client.list(u"lstRecpt"_s)->count(), 0);
    QCOMPARE(client.list(u"listType"_s)->count(), 0);
}

// Builds five lines of mixed kinds, so deleting a middle line shows whether the kind list loses
// the same row.
void TestSendPanel::deleteKeepsKindsLineForLine()
{
    Client &client = *m_client;
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Ann Baker"_s));
    QVERIFY(pickFromList(client.combo(u"cboGroupList"_s), u"Day shift"_s));
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Clara Dunn"_s));
    QVERIFY(pickFromList(client.combo(u"cboGroupList"_s), u"Maintenance"_s));
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Eva Fischer"_s));
    QListWidget *recipients = client.list(u"lstRecpt"_s);
    auto *del = client.widget<QPushButton>(u"Button1"_s);

    QTest::mouseClick(del, Qt::LeftButton); // nothing selected: nothing goes
    QCOMPARE(recipients->count(), 5);
    // Row 2 is "Clara Dunn" (P). After deletion the kinds run P, G, G, P, still line for line with
    // the names.
    QTest::mouseClick(recipients->viewport(), Qt::LeftButton, {},
                      recipients->visualItemRect(recipients->item(2)).center());
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(lines(recipients),
             (QStringList{u"Ann Baker"_s, u"Day shift"_s, u"Maintenance"_s, u"Eva Fischer"_s}));
    QCOMPARE(lines(client.list(u"listType"_s)), (QStringList{u"P"_s, u"G"_s, u"G"_s, u"P"_s}));
    QTest::mouseClick(del, Qt::LeftButton); // the deleted line took its selection along
    QCOMPARE(recipients->count(), 4);

    // Button2 empties both lists together.
    QTest::mouseClick(client.widget<QPushButton>(u"Button2"_s), Qt::LeftButton);
    QCOMPARE(recipients->count(), 0);
    QCOMPARE(client.list(u"listType"_s)->count(), 0);
}

// LoadComposeLists refills the combos and resets the person combo to its first item. Recipients
// already picked, and their kinds, stay as they were.
void TestSendPanel::reloadingListsKeepsTheRecipientList()
{
    Client &client = *m_client;
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Grace Hall"_s));
    QVERIFY(pickFromList(client.combo(u"cboGroupList"_s), u"Management"_s));
    client.form().LoadComposeLists();
    QCOMPARE(client.combo(u"cboRecpt"_s)->currentIndex(), 0);
    QCOMPARE(lines(client.list(u"lstRecpt"_s)), (QStringList{u"Grace Hall"_s, u"Management"_s}));
    QCOMPARE(lines(client.list(u"listType"_s)), (QStringList{u"P"_s, u"G"_s}));
}

// Paste and typing pass through the same filter and the same 256-character cap, and the counter
// follows every change.
void TestSendPanel::memoFiltersAndCounts()
{
    Client &client = *m_client;
    QPlainTextEdit *memo = client.memo();
    QCOMPARE(client.counter(), u"00"_s);
    clickInto(memo);
    QTRY_VERIFY(memo->hasFocus());

    // The tab, the line break and the é are dropped, leaving "abc" and a count of 3.
    QApplication::clipboard()->setText(u"ab\tc\n\u00e9"_s);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), u"abc"_s);
    QCOMPARE(client.counter(), u"3"_s);
    QTest::keyClicks(memo, u"de"_s);
    QCOMPARE(memo->toPlainText(), u"abcde"_s);

    // A paste stops at 256 characters, and so does typing.
    QApplication::clipboard()->setText(QString(300, u'x'));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // Of the 300 pasted characters only 251 fit after the five already there: 5 + 251 = 256.
    QCOMPARE(memo->toPlainText(), u"abcde"_s + QString(251, u'x'));
    QCOMPARE(client.counter(), u"256"_s);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(memo, u"yz"_s);
    QCOMPARE(memo->toPlainText(), u"abcde"_s + QString(251, u'x'));
    // Deleting the 'a' frees one place. Of the typed "yz" the 'y' fills it and the 'z' is refused
    // again.
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClicks(memo, u"yz"_s);
    QCOMPARE(memo->toPlainText(), u"ybcde"_s + QString(251, u'x'));

    // Button3 clears the memo, and the counter drops to "0".
    QTest::mouseClick(client.widget<QPushButton>(u"Button3"_s), Qt::LeftButton);
    QCOMPARE(memo->toPlainText(), QString());
    QCOMPARE(client.counter(), u"0"_s);
}

// Return in the memo and Enter in the sender field both move the focus to edtNull. Neither key
// adds a line break, nor does it reach the sink as text.
void TestSendPanel::enterLeavesMemoAndSender()
{
    Client &client = *m_client;
    auto *sink = client.widget<QLineEdit>(u"edtNull"_s);
    clickInto(client.memo());
    QTRY_VERIFY(client.memo()->hasFocus());
    QTest::keyClicks(client.memo(), u"Hi"_s);
    QTest::keyClick(client.memo(), Qt::Key_Return);
    QTRY_VERIFY(sink->hasFocus());
    QCOMPARE(client.memo()->toPlainText(), u"Hi"_s);

    clickInto(client.sender());
    QTRY_VERIFY(client.sender()->hasFocus());
    QTest::keyClicks(client.sender(), u"Ann"_s);
    QTest::keyClick(client.sender(), Qt::Key_Enter);
    QTRY_VERIFY(sink->hasFocus());
    QCOMPARE(client.sender()->text(), u"Ann"_s);
    QCOMPARE(sink->text(), QString());
}

// The controls outlive a panel over them: its key and focus hooks stay in
// the controls but no longer reach it (under the sanitizers a call into the
// gone panel is a use after free), and the window's own panel still rules.
void TestSendPanel::panelGoneLeavesItsControlsWorking()
{
    Client &client = *m_client;
    {
        // The relay is declared first, so it outlives the panel built on it when the scope ends.
        const RegistrationRelay relay(client.session());
        const SendPanel gone(client.session(), client.form(), relay);
    }
    auto *sink = client.widget<QLineEdit>(u"edtNull"_s);
    clickInto(client.memo());
    QTRY_VERIFY(client.memo()->hasFocus());
    QTest::keyClicks(client.memo(), u"Hi"_s);
    // The counter still follows the memo, updated by the window's own panel.
    QCOMPARE(client.counter(), u"2"_s);
    QTest::keyClick(client.memo(), Qt::Key_Return);
    QTRY_VERIFY(sink->hasFocus());

    clickInto(client.sender());
    QTRY_VERIFY(client.sender()->hasFocus());
    QTest::keyClicks(client.sender(), u"ABCDEFGHIJKLM"_s);
    QCOMPARE(client.sender()->text(), u"ABCDEFGHIJKL"_s);
}

// Unlike a canned pick, ordinary typed text is not cleared when focus goes away and comes back.
void TestSendPanel::memoKeepsItsTextWhenTheWindowComesBack()
{
    Client &client = *m_client;
    clickInto(client.memo());
    QTRY_VERIFY(client.memo()->hasFocus());
    QTest::keyClicks(client.memo(), u"Hi"_s);

    // Another window takes the focus for a while.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // Activating another window must really take the focus from the memo. Otherwise the return of
    // focus checked below would prove nothing.
    QVERIFY(!client.memo()->hasFocus());
    client.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&client.form()));
    QTRY_VERIFY(client.memo()->hasFocus());
    QCOMPARE(client.memo()->toPlainText(), u"Hi"_s);
}

// The field stops at 12 characters: of thirteen typed letters the 'M' is refused.
void TestSendPanel::senderStopsAtTwelve()
{
    Client &client = *m_client;
    QLineEdit *sender = client.sender();
    clickInto(sender);
    QTRY_VERIFY(sender->hasFocus());
    QTest::keyClicks(sender, u"ABCDEFGHIJKLM"_s);
    QCOMPARE(sender->text(), u"ABCDEFGHIJKL"_s);
    // Full: a key that would replace a selection is refused as well.
    sender->setSelection(0, 3);
    QTest::keyClick(sender, Qt::Key_X);
    QCOMPARE(sender->text(), u"ABCDEFGHIJKL"_s);
    // Backspace removes the three selected letters, leaving nine, so deletion still works in a
    // full field.
    QTest::keyClick(sender, Qt::Key_Backspace);
    QCOMPARE(sender->text(), u"DEFGHIJKL"_s);

    // Eleven letters and a blank pass the rule: a selection can be typed
    // over, and only the field's length stops one more character.
    sender->setText(u"ABCDEFGHIJK "_s);
    sender->setSelection(0, 1);
    QTest::keyClick(sender, Qt::Key_X);
    // Key_X without Shift types a lowercase 'x'. It replaces the selected 'A' and the length stays
    // 12.
    QCOMPARE(sender->text(), u"xBCDEFGHIJK "_s);
    QTest::keyClick(sender, Qt::Key_Y);
    QCOMPARE(sender->text(), u"xBCDEFGHIJK "_s);
}

// Picks the server's third canned text. The memo takes it whole and the counter shows its length.
void TestSendPanel::cannedMessageThenFocusEmptiesTheMemo()
{
    Client &client = *m_client;
    const QString canned = m_server->state().data.canned.at(2);
    QVERIFY(pickFromList(client.combo(u"cboPreMsg"_s), canned));
    QCOMPARE(client.memo()->toPlainText(), canned);
    QCOMPARE(client.counter(), QString::number(canned.size()));

    // Focusing the memo after a canned pick empties it, so the operator starts afresh.
    clickInto(client.memo());
    QTRY_VERIFY(client.memo()->hasFocus());
    QCOMPARE(client.memo()->toPlainText(), QString());
    QCOMPARE(client.counter(), u"0"_s);
}

// Three blanks in the memo let the test see which check Send applies first: recipients before
// message.
void TestSendPanel::sendChecksMoveTheFocus()
{
    Client &client = *m_client;
    auto *send = client.widget<QPushButton>(u"btnSend"_s);
    clickInto(client.memo());
    QTest::keyClicks(client.memo(), u"   "_s);

    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(client.messenger.lastText(), NoRecipients);
    // The refusal sends the operator to the recipient combo.
    QTRY_VERIFY(client.combo(u"cboRecpt"_s)->hasFocus());

    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Ann Baker"_s));
    // The refused blanks go, however the focus returns from a box that held it.
    QLineEdit box;
    // Runs while the NoMessage box is up: another window takes activation and gives it up, so the
    // focus comes back to the form by another path than the box closing.
    client.messenger.whileShown = [&box] {
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.hide();
    };
    QTest::mouseClick(send, Qt::LeftButton);
    // Cleared so the hook, which captures the local box, runs for this one message only.
    client.messenger.whileShown = nullptr;
    QCOMPARE(client.messenger.lastText(), NoMessage);
    client.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&client.form()));
    QTRY_VERIFY(client.memo()->hasFocus());
    QCOMPARE(client.memo()->toPlainText(), QString());
    QCOMPARE(client.counter(), u"0"_s);
    // Three messages: the sign-on's "Register Success!", then the two refusals.
    QCOMPARE(client.messenger.messages.size(), 3); // with "Register Success!"
    // Neither refusal opened a connection or sent a page.
    QCOMPARE(SessionProbe::link(client.session())->socket()->state(),
             QAbstractSocket::UnconnectedState);
    QVERIFY(pages().isEmpty());
}

void TestSendPanel::pagesArriveAtTheServer()
{
    Client &client = *m_client;
    // A reference into the server's live state, so QTRY_COMPARE sees the report grow.
    const QList<ReportRecord> &report = m_server->state().report;
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Ann Baker"_s));
    QVERIFY(pickFromList(client.combo(u"cboGroupList"_s), u"Maintenance"_s));
    clickInto(client.memo());
    QTest::keyClicks(client.memo(), u"  Call reception  "_s);

    // A blank sender: the page is signed with the client ID.
    QTest::mouseClick(client.widget<QPushButton>(u"btnSend"_s), Qt::LeftButton);
    QTRY_COMPARE(pages().size(), 1);
    // One slot per recipient line: Ann's serial and the Maintenance group's ID, in list order.
    QCOMPARE(pages().at(0).recipientSlots, (QList<QByteArray>{"0012", "G003"}));
    // The memo goes out exactly as typed, leading and trailing blanks included, after a "From
    // <signer>:" line ending in CR LF.
    QCOMPARE(pages().at(0).pageText, u"From DESK01:\r\n  Call reception  "_s);
    QTRY_COMPARE(report.size(), 3); // Ann, and the two in Maintenance
    QCOMPARE(report.last().message, pages().at(0).pageText);
    // The failed delivery to one of Maintenance shows in the status panel.
    QTRY_COMPARE(client.form().statusMessage(), u" There are 1 data transmission failed."_s);
    QCOMPARE(client.form().statusMessageColor(), QColor(255, 0, 0));

    // Nothing of the page is cleared: the same composition goes to everybody.
    QCOMPARE(client.list(u"lstRecpt"_s)->count(), 2);
    clickInto(client.sender());
    QTest::keyClicks(client.sender(), u"Ann"_s);
    // "All groups" replaces the picked recipients in the frame with a single slot, though the
    // recipient list itself is kept.
    QTest::mouseClick(client.widget<QCheckBox>(u"chkGroupAll"_s), Qt::LeftButton);
    QTest::mouseClick(client.widget<QPushButton>(u"btnSend"_s), Qt::LeftButton);
    QTRY_COMPARE(pages().size(), 2);
    // Built with an explicit length so the trailing zero byte belongs to the compared slot. The
    // one-argument constructor stops at the first NUL.
    QCOMPARE(pages().at(1).recipientSlots, QList<QByteArray>{QByteArray("999\0", 4)});
    QCOMPARE(pages().at(1).pageText, u"From Ann:\r\n  Call reception  "_s);
    // The broadcast adds one report row per recipient the server knows.
    QTRY_COMPARE(report.size(), 3 + m_server->state().data.recipients.size());

    QCOMPARE(client.memo()->toPlainText(), u"  Call reception  "_s);
    QCOMPARE(client.list(u"lstRecpt"_s)->count(), 2);
    QVERIFY(client.widget<QPushButton>(u"btnSend"_s)->isEnabled());
    // The report rows live on the server; the client's local report table stays empty.
    QCOMPARE(client.clientReportRows(), 0);
    QCOMPARE(client.messenger.messages.size(), 1); // "Register Success!" only
}

void TestSendPanel::pageIsSignedWithTheRegistrationClientId_data()
{
    // An empty value means the registration window's field is left alone.
    QTest::addColumn<QString>("typed"); // empty: the registration window is never opened
    QTest::addColumn<QString>("signedAs");
    QTest::newRow("window never opened") << QString() << ClientId;
    // The window's field is the ID, as the operator left it there.
    QTest::newRow("ID typed in the window") << u"TYPED1"_s << u"TYPED1"_s;
}

void TestSendPanel::pageIsSignedWithTheRegistrationClientId()
{
    QFETCH(QString, typed);
    QFETCH(QString, signedAs);
    Client &client = *m_client;
    if (!typed.isEmpty())
        client.windows->fmRegSer().component<QLineEdit>(u"edtClientID"_s)->setText(typed);
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Ann Baker"_s));
    clickInto(client.memo());
    QTest::keyClicks(client.memo(), u"Hi"_s);
    QTest::mouseClick(client.widget<QPushButton>(u"btnSend"_s), Qt::LeftButton);
    QTRY_COMPARE(pages().size(), 1);
    QCOMPARE(pages().at(0).pageText, u"From %1:\r\nHi"_s.arg(signedAs));
}

// Picks made against the old lists are checked again at Send against the current store.
void TestSendPanel::vanishedRecipientIsRefused()
{
    Client &client = *m_client;
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Ben Carter"_s));
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Iris Jones"_s));
    clickInto(client.memo());
    QTest::keyClicks(client.memo(), u"Hi"_s);
    // The lists change under the composition: Ben Carter is gone.
    SessionProbe::store(client.session()).replaceRecipients({{u"0020"_s, u"Iris Jones"_s}});

    QTest::mouseClick(client.widget<QPushButton>(u"btnSend"_s), Qt::LeftButton);
    QCOMPARE(client.messenger.lastText(),
             u"The page was not sent: \"Ben Carter\" has no valid entry in the recipient lists. "
             u"Please remove it or update the lists."_s);
    // The refusal happens before any connection is made.
    QCOMPARE(SessionProbe::link(client.session())->socket()->state(),
             QAbstractSocket::UnconnectedState);

    // Row 0 is Ben Carter. Once he is deleted, the page goes out with Iris's slot alone.
    QTest::mouseClick(
        client.list(u"lstRecpt"_s)->viewport(), Qt::LeftButton, {},
        client.list(u"lstRecpt"_s)->visualItemRect(client.list(u"lstRecpt"_s)->item(0)).center());
    QTest::mouseClick(client.widget<QPushButton>(u"Button1"_s), Qt::LeftButton);
    QTest::mouseClick(client.widget<QPushButton>(u"btnSend"_s), Qt::LeftButton);
    QTRY_COMPARE(pages().size(), 1);
    QCOMPARE(pages().at(0).recipientSlots, QList<QByteArray>{"0020"});
}

// No registration is seeded, so no sign-on brings lists. The recipient is put into the store by
// hand so it can be picked.
void TestSendPanel::withoutServerNothingIsSentOrShown()
{
    Client client(std::nullopt);
    SessionProbe::store(client.session()).replaceRecipients({{u"0012"_s, u"Ann Baker"_s}});
    client.form().show();
    QVERIFY(QTest::qWaitForWindowActive(&client.form()));
    QVERIFY(pickFromList(client.combo(u"cboRecpt"_s), u"Ann Baker"_s));
    clickInto(client.memo());
    QTest::keyClicks(client.memo(), u"Hi"_s);

    // Called directly, since without a sign-on the Send button cannot be relied on to be enabled.
    client.form().btnSendClick();
    QVERIFY(client.messenger.messages.isEmpty());
    QCOMPARE(SessionProbe::link(client.session())->socket()->state(),
             QAbstractSocket::UnconnectedState);
    // The buffer holds 'A' at index 18, the type pages() filters on, so a page was built even
    // though no socket was connected.
    QCOMPARE(SessionProbe::state(client.session()).SendBuffer[18],
             'A'); // built, and gone nowhere
}

// QTEST_MAIN builds a QApplication, which the widget, focus and clipboard tests need.
QTEST_MAIN(TestSendPanel)
#include "test_send_panel.moc"
