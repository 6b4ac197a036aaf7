// The client without a mouse: mnemonics chosen from the captions of the
// language shown, the menu bar on F10 and Alt, the shortcuts, Tab in the
// order the controls stand, the names a screen reader reads, and an
// operator's way from the Setting window to a sent page by keys alone.
#include "RecordedServer.h"
#include "SimulatedServer.h"
#include "WindowsFixture.h"
#include "lang/LangFile.h"
#include "ui/Mnemonics.h"
#include "ui/StatusPanelBar.h"
#include "ui/TAboutBox.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString ClientId = u"DESK01"_s;

struct Client : WindowsFixture {
    explicit Client(std::optional<quint16> port)
    {
        directory.copyData(LangFile::FileName);
        if (port)
            seed(Registration{ClientId, u"127.0.0.1"_s, *port}, u"010"_s);
        createWindows();
    }
    // Shows the window and makes it the active one, as at the operator's desk.
    bool showActive()
    {
        form().show();
        return QTest::qWaitForWindowActive(&form());
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// A key as the operator presses it: to whatever has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, key, modifiers);
}

// Tab until `name` has the focus; false when it never comes.
bool tabTo(const QString &name)
{
    for (int i = 0; i < 40; ++i) {
        if (focused() && focused()->objectName() == name)
            return true;
        press(Qt::Key_Tab);
    }
    return false;
}

QString accessibleName(QObject *object)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(object);
    return interface ? interface->text(QAccessible::Name) : QString();
}

// The letter each caption's mnemonic stands on, lower case; none: a space.
QString mnemonicLetters(const QList<QAction *> &actions)
{
    QString letters;
    for (const QAction *action : actions) {
        const QString text = action->text();
        const qsizetype marker = text.indexOf(u'&');
        letters.append(marker >= 0 && marker + 1 < text.size() ? text.at(marker + 1).toLower()
                                                               : QChar(u' '));
    }
    return letters;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedServer> m_server;
    std::unique_ptr<QSignalSpy> m_frames;

    QList<char> types() const
    {
        QList<char> found;
        for (const ClientFrame &frame : RecordedServer::received(*m_frames))
            found.append(frame.type);
        return found;
    }
    std::unique_ptr<Client> signedOnClient()
    {
        auto client = std::make_unique<Client>(m_server->serverPort());
        if (!client->showActive())
            return nullptr;
        const qsizetype canned = m_server->state().data.canned.size();
        if (!QTest::qWaitFor([&] {
                return client->widget<QComboBox>(u"cboPreMsg"_s)->count() == canned &&
                       client->widget<QPushButton>(u"btnSend"_s)->isEnabled();
            }))
            return nullptr;
        return client;
    }

private Q_SLOTS:
    void init() { QVERIFY(RecordedServer::start(m_server, m_frames)); }
    void cleanup() { RecordedServer::stop(m_server, m_frames); }

    void mnemonicsTakeTheFirstFreeLetter_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("marked");
        // clang-format off
        QTest::newRow("menu bar") << QStringList{u"Quorvel"_s, u"Setting"_s, u"View"_s, u"Tool"_s, u"Help"_s}
                                  << QStringList{u"&Quorvel"_s, u"&Setting"_s, u"&View"_s, u"&Tool"_s, u"&Help"_s};
        QTest::newRow("same first letter") << QStringList{u"Einstellungen"_s, u"Extras"_s, u"Ansicht"_s}
                                           << QStringList{u"&Einstellungen"_s, u"E&xtras"_s, u"&Ansicht"_s};
        QTest::newRow("letter case") << QStringList{u"send"_s, u"Setting"_s}
                                     << QStringList{u"&send"_s, u"S&etting"_s};
        QTest::newRow("own marker kept") << QStringList{u"Save"_s, u"&Sort"_s}
                                         << QStringList{u"S&ave"_s, u"&Sort"_s};
        QTest::newRow("literal ampersand") << QStringList{u"&& more"_s}
                                           << QStringList{u"&& &more"_s};
        QTest::newRow("no letter left") << QStringList{u"A"_s, u"a"_s, u"…"_s}
                                        << QStringList{u"&A"_s, u"a"_s, u"…"_s};
        QTest::newRow("accented") << QStringList{u"Über"_s, u"Uhr"_s}
                                  << QStringList{u"&Über"_s, u"&Uhr"_s};
        // clang-format on
    }
    void mnemonicsTakeTheFirstFreeLetter()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, marked);
        QCOMPARE(Mnemonics::assign(captions), marked);
        for (qsizetype i = 0; i < marked.size(); ++i)
            QCOMPARE(Mnemonics::withoutMarker(marked.at(i)),
                     Mnemonics::withoutMarker(captions.at(i)));
    }

    void menusTakeMnemonicsOfTheLanguageShown()
    {
        Client client(std::nullopt);
        const QByteArray before = fileBytes(client.directory.filePath(LangFile::FileName));
        QMenuBar *bar = client.form().menuBar();
        QCOMPARE(mnemonicLetters(bar->actions()), u"qsvth"_s);
        client.widget<QAction>(u"mnuGerman"_s)->trigger();
        // Quorvel, Einstellungen, Ansicht, Extras, Hilfe.
        QCOMPARE(mnemonicLetters(bar->actions()), u"qeaxh"_s);
        QCOMPARE(client.widget<QAction>(u"SettSetting1"_s)->text(), u"&Einstellungen"_s);
        const QList<QAction *> languages =
            client.widget<QAction>(u"SelectLanguage1"_s)->menu()->actions();
        QCOMPARE(mnemonicLetters(languages), u"edni"_s);
        // The language file keeps its texts: only the chosen language is stored.
        const LangFile file(client.directory.filePath(LangFile::FileName));
        QCOMPARE(file.ReadLangValue(u"German"_s, u"Form1_SettSetting1"_s, {}), u"Einstellungen"_s);
        QByteArray expected = before;
        expected.replace("Language=English", "Language=German");
        QCOMPARE(fileBytes(client.directory.filePath(LangFile::FileName)), expected);
        client.widget<QAction>(u"mnuEnglish"_s)->trigger();
        QCOMPARE(mnemonicLetters(bar->actions()), u"qsvth"_s);
    }

    void tabFollowsTheControlsAsTheyStand()
    {
        const std::unique_ptr<Client> client = signedOnClient();
        QVERIFY(client);
        client->widget<QPushButton>(u"btnSend"_s)->setFocus();
        QStringList visited;
        for (int i = 0; i < 13; ++i) {
            visited.append(focused()->objectName());
            press(Qt::Key_Tab);
        }
        // The memo lets Tab go on; the report panel behind is no stop.
        QCOMPARE(visited, (QStringList{u"btnSend"_s, u"btnExit"_s, u"cboRecpt"_s, u"cboGroupList"_s,
                                       u"chkGroupAll"_s, u"Button1"_s, u"Button2"_s, u"lstRecpt"_s,
                                       u"edtSender"_s, u"cboPreMsg"_s, u"Button3"_s, u"memMsg"_s,
                                       u"btnSend"_s}));
        QVERIFY(!client->widget<QPlainTextEdit>(u"memMsg"_s)->toPlainText().contains(u'\t'));
        // Shift+Tab walks back the same way.
        client->widget<QWidget>(u"memMsg"_s)->setFocus();
        QStringList back;
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            back.append(focused()->objectName());
        }
        QCOMPARE(back, (QStringList{u"Button3"_s, u"cboPreMsg"_s, u"edtSender"_s}));

        client->form().Query1Click();
        client->widget<QWidget>(u"StartDatePicker"_s)->setFocus();
        QStringList report;
        for (int i = 0; i < 12 && report.size() < 5; ++i) {
            if (report.isEmpty() || report.last() != focused()->objectName())
                report.append(focused()->objectName());
            press(Qt::Key_Tab);
        }
        QCOMPARE(report, (QStringList{u"StartDatePicker"_s, u"EndDatePicker"_s, u"btnQuery"_s,
                                      u"DBGrid3"_s, u"DBMemo3"_s}));
    }

    void controlsHaveTheNamesOfTheirCaptions()
    {
        Client client(std::nullopt);
        const auto name = [&](const QString &control) {
            return accessibleName(client.widget<QWidget>(control));
        };
        QCOMPARE(name(u"cboRecpt"_s), u"Personal"_s);
        QCOMPARE(name(u"cboGroupList"_s), u"Group"_s);
        QCOMPARE(name(u"edtSender"_s), u"Sender"_s);
        QCOMPARE(name(u"cboPreMsg"_s), u"Canned Message"_s);
        QCOMPARE(name(u"memMsg"_s), u"Message"_s);
        QCOMPARE(name(u"lstRecpt"_s), u"Recipient List"_s);
        QCOMPARE(name(u"btnSend"_s), u"Send"_s);
        QCOMPARE(name(u"StartDatePicker"_s), u"Start Date"_s);
        QCOMPARE(name(u"DBMemo3"_s), u"Message Content"_s);

        client.widget<QAction>(u"mnuGerman"_s)->trigger();
        QCOMPARE(name(u"cboRecpt"_s), u"Person"_s);
        QCOMPARE(name(u"memMsg"_s), u"Nachricht"_s);
        QCOMPARE(name(u"btnSend"_s), u"Senden"_s);

        // The status bar's panels read as their texts.
        StatusPanelBar *bar = client.form().StatusBar1();
        client.form().Timer2Timer();
        QCOMPARE(accessibleName(bar->panelLabel(TForm1::ClockPanel)), client.form().clockText());
        client.form().setStatusMessage(u"Register …"_s);
        QCOMPARE(accessibleName(bar->panelLabel(TForm1::StatusMessagePanel)), u"Register …"_s);

        TfmRegSer &regSer = client.windows->fmRegSer();
        regSer.show();
        QCOMPARE(accessibleName(regSer.component<QLineEdit>(u"txtIP"_s)), u"Server-IP"_s);
        QCOMPARE(regSer.component<QLabel>(u"Label2"_s)->text(), u"&Client-ID"_s);
        regSer.hide();
    }

    void shortcutsStandForTheirButtons()
    {
        Client client(std::nullopt);
        QVERIFY(client.showActive());
        // F1: About, modal; it closes by its own key.
        bool aboutShown = false;
        QTimer::singleShot(0, [&] {
            aboutShown = client.windows->AboutBox().isVisible();
            client.windows->AboutBox().reject();
        });
        press(Qt::Key_F1);
        QVERIFY(aboutShown);
        client.form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&client.form()));
        // Unregistered, Send is greyed: Ctrl+Return sends nothing either.
        press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(client.messenger.messages.size(), 0);

        // Ctrl+Q closes as Exit does (never signed on: at once).
        Client other(std::nullopt);
        QVERIFY(other.showActive());
        press(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!other.form().isVisible());
    }

    void operatorsWayByKeysAlone()
    {
        const std::unique_ptr<Client> client = signedOnClient();
        QVERIFY(client);
        TForm1 &form = client->form();
        TfmRegSer &regSer = client->windows->fmRegSer();

        // F10 and the arrows: Setting.
        press(Qt::Key_F10);
        QTRY_COMPARE(form.menuBar()->activeAction(), client->widget<QAction>(u"Quorvel1"_s));
        press(Qt::Key_Right);
        QCOMPARE(form.menuBar()->activeAction(), client->widget<QAction>(u"SettSetting1"_s));
        press(Qt::Key_Return);
        QTRY_VERIFY(regSer.isVisible());
        QTRY_VERIFY(QApplication::activeWindow() == &regSer);
        // Alt and a label's letter reach a field that Tab passes by.
        press(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(focused(), regSer.component<QWidget>(u"txtIP"_s));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!regSer.isVisible());
        // Offscreen, no window manager gives the main window its activation back.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // The report through its menu's letters, and F5 queries.
        press(Qt::Key_V, Qt::AltModifier);
        QMenu *view = client->widget<QAction>(u"View1"_s)->menu();
        QTRY_VERIFY(view->isVisible());
        QTest::keyClick(view, Qt::Key_Q);
        QTRY_VERIFY(form.reportInFront());
        press(Qt::Key_F5);
        QTRY_VERIFY(types().contains('H'));

        // Back to the send panel, compose and send with Ctrl+Return.
        QTRY_VERIFY(!view->isVisible());
        // Offscreen, the closed menu stays the active window.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(focused());
        press(Qt::Key_Q, Qt::AltModifier);
        QTRY_VERIFY(!form.reportInFront());
        QVERIFY(tabTo(u"cboRecpt"_s));
        press(Qt::Key_Down); // the next name is picked
        QCOMPARE(client->widget<QListWidget>(u"lstRecpt"_s)->count(), 1);
        QVERIFY(tabTo(u"memMsg"_s));
        QTest::keyClicks(focused(), u"Lunch is served"_s);
        const qsizetype messages = client->messenger.messages.size();
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(types().contains('A'));
        QCOMPARE(client->messenger.messages.size(), messages);
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
