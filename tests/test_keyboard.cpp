// The client without a mouse: mnemonics chosen from the captions of the
// language shown, the menu bar on F10 and Alt, the shortcuts, Tab in the
// order the controls stand, the names a screen reader reads, and an
// operator's way from the Setting window to a sent page by keys alone.
#include "RecordedServer.h"
#include "SimulatedServer.h"
#include "WindowsFixture.h"
#include "lang/LangFile.h"
#include "ui/DataGrid.h"
#include "ui/Mnemonics.h"
#include "ui/StatusPanelBar.h"
#include "ui/StringGrid.h"
#include "ui/TAboutBox.h"
#include "ui/TfrmLang.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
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

#include <functional>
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

// Opens a menu with `open` and picks the item at `index` with the arrow
// keys and Return, as the operator does; gives the items as they were shown.
QStringList chooseFromMenu(const std::function<void()> &open, int index)
{
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction *action : menu->actions())
            shown.append(Mnemonics::withoutMarker(action->text()));
        // The first Down reaches the first item.
        for (int i = 0; i <= index; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    open();
    return shown;
}

// The controls Tab visits in `window`, from the one that has the focus
// until Tab comes back to it (so not from a date: it keeps a few Tabs for its
// day, month and year); one that keeps them all ends the list twice.
QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> stops;
    int kept = 0;
    for (int i = 0; i < 80; ++i) {
        QWidget *now = window->focusWidget();
        if (!now || (i > 0 && now == stops.first()))
            break;
        if (!stops.isEmpty() && now == stops.last()) {
            if (++kept > 5) {
                stops.append(now);
                break;
            }
        } else {
            kept = 0;
            stops.append(now);
        }
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return stops;
}

// What is wrong with a control Tab stops at: hidden, a pixel small, or unnamed.
QStringList tabStopFaults(const QList<QWidget *> &stops)
{
    QStringList faults;
    for (QWidget *stop : stops) {
        const QString name = stop->objectName().isEmpty()
                                 ? QString::fromLatin1(stop->metaObject()->className())
                                 : stop->objectName();
        if (!stop->isVisible() || stop->width() <= 1 || stop->height() <= 1)
            faults.append(name + u" is not seen"_s);
        if (accessibleName(stop).isEmpty())
            faults.append(name + u" has no name"_s);
    }
    return faults;
}

QAccessibleInterface *gridChild(DataGrid *grid, int index)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    return table ? table->child(index) : nullptr;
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
        QCOMPARE(file.readValue(u"German"_s, u"Form1_SettSetting1"_s, {}), u"Einstellungen"_s);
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

    void reportGridLetsTheFocusGoAndSortsByItsMenu()
    {
        m_server->state().report = {
            {ClientId, u"Ben Carter"_s, u"2014-01-21 09:01:00"_s, u"OK"_s, u"one"_s},
            {ClientId, u"Ann Baker"_s, u"2014-01-21 09:02:00"_s, u"FAIL"_s, u"two"_s},
            {ClientId, u"Cid Dole"_s, u"2014-01-21 09:03:00"_s, u"OK"_s, u"three"_s}};
        const std::unique_ptr<Client> client = signedOnClient();
        QVERIFY(client);
        TForm1 &form = client->form();
        auto *grid = client->widget<DataGrid>(u"DBGrid3"_s);
        form.Query1Click();
        press(Qt::Key_F5);
        QTRY_COMPARE(grid->model()->rowCount(), 3);
        const auto rowsOf = [&](int column) {
            QStringList texts;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                texts.append(grid->model()->index(row, column).data().toString());
            return texts;
        };

        // The arrows move between cells; Tab and Shift+Tab, with Ctrl too, leave.
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        press(Qt::Key_Right);
        QCOMPARE(grid->currentIndex().column(), 1);
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), u"DBMemo3"_s);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), grid);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused()->objectName(), u"btnExport"_s);
        grid->setFocus();
        press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focused()->objectName(), u"DBMemo3"_s);
        grid->setFocus();
        press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(focused()->objectName(), u"btnExport"_s);

        // Shift+F10 lists the titles as shown; one chosen sorts as its click.
        grid->setFocus();
        const QStringList titles{u"Sender"_s, u"Rrecipient"_s, u"Send Time"_s, u"Status"_s,
                                 u"Message"_s};
        QCOMPARE(chooseFromMenu([] { press(Qt::Key_F10, Qt::ShiftModifier); }, 1), titles);
        QCOMPARE(grid->columnTitle(1), u"Rrecipient \u25B2"_s);
        QCOMPARE(rowsOf(1), (QStringList{u"Ann Baker"_s, u"Ben Carter"_s, u"Cid Dole"_s}));
        // The Menu key too; the next choice sorts the other way. (Offscreen,
        // no window manager gives the window its activation back.)
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
        const QStringList shown = chooseFromMenu(
            [&] {
                // The Menu key as the platform delivers it: a context menu event.
                QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(),
                                          grid->mapToGlobal(QPoint()));
                QApplication::sendEvent(grid, &menuKey);
            },
            3);
        QCOMPARE(shown.at(1), u"Rrecipient \u25B2"_s);
        QCOMPARE(grid->columnTitle(1), u"Rrecipient"_s);
        QCOMPARE(grid->columnTitle(3), u"Status \u25BC"_s);
        QCOMPARE(rowsOf(3).first(), u"OK"_s);
        QCOMPARE(rowsOf(3).last(), u"FAIL"_s);

        // A screen reader: the titles are headers that can be pressed, and
        // the sorted one says which way.
        QAccessibleInterface *status = gridChild(grid, 3);
        QVERIFY(status);
        QCOMPARE(status->role(), QAccessible::ColumnHeader);
        QCOMPARE(status->text(QAccessible::Name), u"Status, sorted descending"_s);
        QCOMPARE(gridChild(grid, 1)->text(QAccessible::Name), u"Rrecipient"_s);
        QAccessibleActionInterface *title = gridChild(grid, 0)->actionInterface();
        QVERIFY(title);
        QCOMPARE(title->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        title->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(grid->columnTitle(0), u"Sender \u25B2"_s);
        QCOMPARE(gridChild(grid, 0)->text(QAccessible::Name), u"Sender, sorted ascending"_s);
        // Cells are read as shown, and only while the report panel is in front.
        QAccessibleInterface *cell = gridChild(grid, 5 + 1);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QVERIFY(!cell->text(QAccessible::Name).isEmpty());
        QVERIFY(!cell->state().invisible);
        form.Quorvel1Click();
        QVERIFY(cell->state().invisible);
        QVERIFY(gridChild(grid, 0)->state().invisible);

        // In German; the titles come anew from the language file, unmarked.
        client->widget<QAction>(u"mnuGerman"_s)->trigger();
        QCOMPARE(gridChild(grid, 0)->text(QAccessible::Name), u"Absender"_s);
        gridChild(grid, 0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(gridChild(grid, 0)->text(QAccessible::Name), u"Absender, absteigend sortiert"_s);
    }

    void everyTabStopIsShownAndNamed()
    {
        const std::unique_ptr<Client> client = signedOnClient();
        QVERIFY(client);
        TForm1 &form = client->form();
        // The lists have loaded: the field typed into inside the person list
        // still has the list's caption, the counter its own.
        QCOMPARE(accessibleName(client->widget<QComboBox>(u"cboRecpt"_s)->lineEdit()),
                 u"Personal"_s);
        QCOMPARE(accessibleName(client->widget<QWidget>(u"lblLength"_s)), u"Chars 00"_s);

        // Both panels of the main window, each while it is in front.
        for (const QString &first : {u"btnSend"_s, u"btnQuery"_s}) {
            if (first == u"btnQuery"_s)
                form.Query1Click();
            client->widget<QWidget>(first)->setFocus();
            const QList<QWidget *> stops = tabStops(&form);
            QCOMPARE(stops.size(), first == u"btnSend"_s ? 12 : 5);
            QVERIFY2(tabStopFaults(stops).isEmpty(),
                     qPrintable(tabStopFaults(stops).join(u", "_s)));
            QVERIFY(!stops.contains(client->widget<QWidget>(u"edtNull"_s)));
        }

        // The three smaller windows, shown as the menu shows them.
        const auto check = [](QDialog &window, QWidget *first, int expected) {
            window.show();
            if (!QTest::qWaitForWindowActive(&window))
                return u"%1 not active"_s.arg(window.objectName());
            first->setFocus();
            const QList<QWidget *> visited = tabStops(&window);
            QStringList faults = tabStopFaults(visited);
            if (visited.size() != expected)
                faults.append(u"%1 stops in %2"_s.arg(visited.size()).arg(window.objectName()));
            window.hide();
            return faults.join(u", "_s);
        };
        TfmRegSer &regSer = client->windows->fmRegSer();
        // Registered: Register and the client ID are greyed.
        QCOMPARE(check(regSer, regSer.component<QWidget>(u"txtIP"_s), 3), QString());
        TAboutBox &about = client->windows->AboutBox();
        QCOMPARE(check(about, about.component<QWidget>(u"OKButton"_s), 1), QString());
        TfrmLang &editor = client->windows->frmLang();
        QCOMPARE(check(editor, editor.component<QWidget>(u"btnLoad"_s), 5), QString());
        QCOMPARE(accessibleName(editor.StringGrid1()), u"UI Text Edit"_s);
    }

    void registrationWindowTabsThroughItsFieldsAndButtons()
    {
        Client client(std::nullopt);
        QVERIFY(client.showActive());
        client.widget<QAction>(u"mnuGerman"_s)->trigger();
        TfmRegSer &regSer = client.windows->fmRegSer();
        regSer.show();
        QVERIFY(QTest::qWaitForWindowActive(&regSer));
        // Not registered: Version Update is greyed and passed by; the focus
        // sink is no stop.
        regSer.component<QWidget>(u"txtIP"_s)->setFocus();
        QStringList names;
        for (QWidget *stop : tabStops(&regSer))
            names.append(stop->objectName());
        QCOMPARE(names, (QStringList{u"txtIP"_s, u"edtPort"_s, u"edtClientID"_s, u"btnReg"_s}));
        // Every caption with a letter of its own.
        QStringList captions;
        for (const QString &name :
             {u"Label4"_s, u"Label1"_s, u"Label2"_s, u"btnReg"_s, u"btnRecpt"_s}) {
            QObject *control = regSer.component<QObject>(name);
            captions.append(control->property("text").toString());
        }
        QString letters;
        for (const QString &caption : captions) {
            const qsizetype marker = caption.indexOf(u'&');
            QVERIFY2(marker >= 0, qPrintable(caption));
            QVERIFY2(!letters.contains(caption.at(marker + 1).toLower()), qPrintable(caption));
            letters.append(caption.at(marker + 1).toLower());
        }
        QCOMPARE(captions.at(3), u"&Registrieren"_s);

        // Return and Space press the button that has the focus; its letter
        // too. Without a client ID each press is refused with a message.
        regSer.component<QLineEdit>(u"edtClientID"_s)->clear();
        auto *registerButton = regSer.component<QPushButton>(u"btnReg"_s);
        QSignalSpy pressed(registerButton, &QPushButton::clicked);
        // Offscreen, the main window takes the activation back at times.
        regSer.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &regSer);
        regSer.component<QWidget>(u"txtIP"_s)->setFocus();
        press(Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(pressed.size(), 1); // a letter's press is animated
        QTest::keyClick(registerButton, Qt::Key_Return);
        QTest::keyClick(registerButton, Qt::Key_Space);
        QCOMPARE(pressed.size(), 3);
        QCOMPARE(client.messenger.messages.size(), 3);
        QVERIFY(m_frames->isEmpty());
        regSer.hide();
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
        QCOMPARE(accessibleName(client->widget<QWidget>(u"lblLength"_s)), u"Chars 15"_s);
        const qsizetype messages = client->messenger.messages.size();
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(types().contains('A'));
        QCOMPARE(client->messenger.messages.size(), messages);
        // Ben Carter's pager fails: the status panel says so, the link panel
        // confirms nothing.
        QCOMPARE(client->widget<QListWidget>(u"lstRecpt"_s)->item(0)->text(), u"Ben Carter"_s);
        QTRY_COMPARE(form.statusMessage(), u" There are 1 data transmission failed."_s);
        QCOMPARE(form.linkStateText(), u"Idle"_s);

        // A group whose pagers all work, and a canned text: the link panel
        // says the server took it, to a screen reader too.
        QVERIFY(tabTo(u"Button2"_s));
        press(Qt::Key_Space);
        QCOMPARE(client->widget<QListWidget>(u"lstRecpt"_s)->count(), 0);
        QVERIFY(tabTo(u"cboGroupList"_s));
        auto *groups = client->widget<QComboBox>(u"cboGroupList"_s);
        {
            const QSignalBlocker quiet(groups);
            groups->setCurrentIndex(groups->findText(u"Management"_s) - 1);
        }
        press(Qt::Key_Down);
        QCOMPARE(client->widget<QListWidget>(u"lstRecpt"_s)->item(0)->text(), u"Management"_s);
        QVERIFY(tabTo(u"cboPreMsg"_s));
        press(Qt::Key_Down);
        QCOMPARE(client->widget<QPlainTextEdit>(u"memMsg"_s)->toPlainText(),
                 client->widget<QComboBox>(u"cboPreMsg"_s)->currentText());
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(types().count('A'), 2);
        StatusPanelBar *bar = form.StatusBar1();
        QTRY_COMPARE(form.linkStateText(), u"Sent"_s);
        QCOMPARE(accessibleName(bar->panelLabel(TForm1::LinkStatePanel)), u"Sent"_s);
        // Until the next request.
        press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form.linkStateText(), u"Connecting…"_s);
        QTRY_COMPARE(form.linkStateText(), u"Sent"_s);
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
