// The four windows as designed: component order, kinds, parents, bounds and
// fonts, the settings that change behaviour, the status bar and its clock.
#include "ManualClock.h"
#include "RecordingMessenger.h"
#include "SessionProbe.h"
#include "base/Version.h"
#include "ui/ApplicationIdentity.h"
#include "ui/AutoSizeLabel.h"
#include "ui/ClientWindows.h"
#include "ui/DataGrid.h"
#include "ui/DesignFonts.h"
#include "ui/ItemHeightDelegate.h"
#include "ui/StatusPanelBar.h"
#include "ui/StringGrid.h"
#include "ui/TAboutBox.h"
#include "ui/TfmRegSer.h"
#include "ui/TfrmLang.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Gives the object names of the actions in their order, so a menu's layout compares as one list.
QStringList names(const QList<QAction *> &actions)
{
    QStringList result;
    for (const QAction *action : actions)
        result.append(action->objectName());
    return result;
}

// Reads the row height from the list's ItemHeightDelegate; any other delegate yields 0, so a
// missing delegate fails the comparison instead of crashing.
int itemHeight(const QListWidget *list)
{
    const auto *delegate = qobject_cast<const ItemHeightDelegate *>(list->itemDelegate());
    return delegate ? delegate->height() : 0;
}

} // namespace

// All tests share one set of windows built in initTestCase, so a test that changes shared state
// puts it back before it ends (the language menu, the status kind). Tests that need a fresh start
// build their own ClientWindows, TForm1 or DataGrid.
class TestWindows : public QObject {
    Q_OBJECT

private:
    RecordingMessenger m_messenger;
    ManualClock m_clock;
    std::unique_ptr<ClientWindows> m_windows;

    // Any name other than the three dialogs, "Form1" included, maps to the main window.
    const DesignedWindow &designed(const QString &window) const
    {
        if (window == u"AboutBox"_s)
            return m_windows->AboutBox();
        if (window == u"fmRegSer"_s)
            return m_windows->fmRegSer();
        if (window == u"frmLang"_s)
            return m_windows->frmLang();
        return m_windows->Form1;
    }
    QWidget *widgetOf(const QString &window) const
    {
        if (window == u"AboutBox"_s)
            return &m_windows->AboutBox();
        if (window == u"fmRegSer"_s)
            return &m_windows->fmRegSer();
        if (window == u"frmLang"_s)
            return &m_windows->frmLang();
        return &m_windows->Form1;
    }
    // Where the controls without a parent of their own sit.
    QWidget *clientArea(const QString &window) const
    {
        // The main window's parentless controls sit on its central widget; a dialog's sit directly
        // on the dialog.
        if (window == u"Form1"_s)
            return m_windows->Form1.centralWidget();
        return widgetOf(window);
    }
    // Q_ASSERT only checks in debug builds; elsewhere a wrong name gives a null pointer.
    template <typename T> T *form1(const QString &name) const
    {
        T *found = m_windows->Form1.component<T>(name);
        Q_ASSERT(found);
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Substitutions must be in place before the windows are built, or their fonts would keep
        // names that are not installed.
        installDesignFontSubstitutions();
        m_windows = std::make_unique<ClientWindows>(m_messenger, m_clock);
    }
    void cleanupTestCase() { m_windows.reset(); }

    // Each row checks one component: that it sits right after `previous` in the inventory, and its
    // kind, parent, bounds and font as designed. Rows only check neighbouring pairs, so the
    // inventory may have other components between the rows listed here.
    void designedComponents_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("previous"); // the component just before; empty: the first
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent"); // empty: the window's client area
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("family"); // as designed
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");

        // Rows are named window.name, for example "Form1.Label9".
        auto row = [](const char *window, const char *previous, const char *kind, const char *name,
                      const char *parent, QRect bounds, const char *family, int size, bool bold) {
            QTest::addRow("%s.%s", window, name)
                << QString::fromLatin1(window) << QString::fromLatin1(previous)
                << QString::fromLatin1(kind) << QString::fromLatin1(name)
                << QString::fromLatin1(parent) << bounds << QString::fromLatin1(family) << size
                << bold;
        };
        // clang-format off
        row("Form1", "", "TPanel", "panQuery", "", {0, 0, 700, 577}, "MS Sans Serif", 8, false);
        row("Form1", "panQuery", "TLabel", "Label9", "panQuery", {289, 21, 71, 18}, "Arial", 12, false);
        row("Form1", "btnQuery", "TDBGrid", "DBGrid3", "panQuery", {1, 64, 698, 385}, "Courier New", 10, false);
        row("Form1", "DBGrid3", "TDateTimePicker", "EndDatePicker", "panQuery", {370, 17, 135, 26}, "Arial", 12, false);
        row("Form1", "StartDatePicker", "TDBMemo", "DBMemo3", "panQuery", {1, 483, 698, 93}, "Courier New", 10, false);
        row("Form1", "DBMemo3", "TPanel", "panSend", "", {0, 0, 700, 577}, "MS Sans Serif", 8, false);
        row("Form1", "Panel3", "TGroupBox", "GroupBox1", "Panel3", {11, 8, 670, 240}, "Arial", 12, true);
        row("Form1", "cboRecpt", "TComboBox", "cboGroupList", "GroupBox1", {367, 28, 200, 24}, "Courier New", 10, false);
        row("Form1", "cboGroupList", "TCheckBox", "chkGroupAll", "GroupBox1", {580, 32, 36, 17}, "Arial", 12, true);
        // A button without a font of its own has the window's, not its group box's.
        row("Form1", "GroupBox4", "TButton", "Button1", "GroupBox4", {368, 18, 80, 22}, "MS Sans Serif", 8, false);
        row("Form1", "Button2", "TListBox", "lstRecpt", "GroupBox4", {15, 41, 610, 110}, "Courier New", 10, false);
        row("Form1", "Label1", "TComboBox", "cboPreMsg", "pnlPreMsg", {112, 42, 428, 24}, "Courier New", 10, false);
        row("Form1", "edtSender", "TGroupBox", "GroupBox3", "GroupBox2", {15, 100, 640, 150}, "Arial", 10, true);
        row("Form1", "Label3", "TLabel", "lblLength", "GroupBox3", {424, 18, 14, 16}, "Arial", 10, true);
        row("Form1", "lblLength", "TMemo", "memMsg", "GroupBox3", {15, 38, 610, 100}, "Courier New", 10, false);
        row("Form1", "Button3", "TPanel", "Panel2", "panSend", {1, 1, 698, 50}, "MS Sans Serif", 8, false);
        row("Form1", "Panel2", "TButton", "btnSend", "Panel2", {16, 8, 70, 40}, "Arial", 12, true);
        row("Form1", "btnExit", "TListBox", "listType", "Panel2", {489, 8, 121, 40}, "Arial", 8, false);
        row("Form1", "listType", "TEdit", "edtNull", "", {309, 179, 1, 1}, "MS Sans Serif", 8, false);
        row("Form1", "edtNull", "TStatusBar", "StatusBar1", "", {0, 577, 698, 24}, "Verdana", 8, false);
        row("AboutBox", "", "TPanel", "Panel1", "", {0, 0, 310, 180}, "MS Sans Serif", 8, false);
        row("AboutBox", "ProductName", "TLabel", "Version", "Panel1", {81, 48, 175, 15}, "Courier New", 9, false);
        row("AboutBox", "Version", "TLabel", "Copyright", "Panel1", {29, 96, 252, 16}, "Arial", 10, false);
        row("AboutBox", "Label1", "TButton", "OKButton", "", {118, 180, 75, 25}, "MS Sans Serif", 8, false);
        row("fmRegSer", "Panel1", "TButton", "btnRecpt", "Panel1", {181, 231, 140, 33}, "Arial", 12, true);
        row("fmRegSer", "btnReg", "TGroupBox", "GroupBox1", "Panel1", {15, 10, 340, 205}, "Arial", 12, true);
        row("fmRegSer", "Label3", "TLabel", "lblVer", "GroupBox1", {145, 165, 70, 18}, "Courier New", 12, true);
        row("fmRegSer", "edtPort", "TEdit", "edtClientID", "GroupBox1", {99, 117, 160, 25}, "Courier New", 11, false);
        row("fmRegSer", "edtClientID", "TEdit", "edtNull", "GroupBox1", {296, 72, 1, 1}, "MS Sans Serif", 8, false);
        row("frmLang", "", "TStringGrid", "StringGrid1", "", {10, 41, 742, 405}, "Tahoma", 9, false);
        row("frmLang", "StringGrid1", "TPanel", "Panel1", "", {16, 1, 729, 35}, "MS Sans Serif", 8, false);
        row("frmLang", "btnSave", "TButton", "btnLoadDef", "Panel1", {120, 5, 137, 24}, "Tahoma", 9, true);
        // clang-format on
    }
    void designedComponents()
    {
        QFETCH(QString, window);
        QFETCH(QString, previous);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, bounds);
        QFETCH(QString, family);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);

        const ComponentInventory &inventory = designed(window).inventory();
        const qsizetype index = inventory.indexOf(name);
        QVERIFY(index >= 0);
        // With no previous component the index must be 0; otherwise it is previous + 1. Label9
        // must therefore sit right after panQuery.
        QCOMPARE(index, previous.isEmpty() ? 0 : inventory.indexOf(previous) + 1);
        const Component &component = inventory.components().at(index);
        QCOMPARE(component.kind, kind);
        QCOMPARE(component.name, name);

        // Every component listed here must be a widget; the non-visual ones are checked elsewhere.
        auto *widget = qobject_cast<QWidget *>(component.object.data());
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), name);
        if (parent.isEmpty())
            QCOMPARE(widget->parentWidget(), clientArea(window));
        else
            QCOMPARE(widget->parentWidget(), designed(window).component<QWidget>(parent));
        // A label's top-left corner and its height stay as designed, while its width may grow.
        if (kind == u"TLabel"_s) {
            // A label may only have grown to show its caption in the installed face.
            QCOMPARE(widget->geometry().topLeft(), bounds.topLeft());
            QCOMPARE(widget->height(), bounds.height());
            QVERIFY(widget->width() >= bounds.width());
        } else {
            QCOMPARE(widget->geometry(), bounds);
        }
        // The font names the installed face, and that face is the one drawn:
        // no lookup of a name that is not installed.
        QCOMPARE(widget->font().family(), installedFace(family));
        // QFontInfo reports the face actually resolved, so this fails if the requested family
        // falls back to another one.
        QCOMPARE(QFontInfo(widget->font()).family(), widget->font().family());
        QCOMPARE(widget->font().pointSize(), pointSize);
        QCOMPARE(widget->font().bold(), bold);
    }

    // For every window, each component must exist and have a unique name; indexOf returns the
    // first match, so equality with i shows no earlier duplicate. Any widget not placed on the
    // client area must come after its parent in the inventory.
    void everyComponentPrecedesNothingItOwns()
    {
        for (const QString &window : {u"Form1"_s, u"AboutBox"_s, u"fmRegSer"_s, u"frmLang"_s}) {
            const ComponentInventory &inventory = designed(window).inventory();
            for (qsizetype i = 0; i < inventory.components().size(); ++i) {
                const Component &component = inventory.components().at(i);
                QVERIFY2(component.object, qPrintable(window + u'.' + component.name));
                QCOMPARE(inventory.indexOf(component.name), i); // names are unique
                auto *widget = qobject_cast<QWidget *>(component.object.data());
                if (!widget || widget->parentWidget() == clientArea(window))
                    continue;
                QVERIFY2(inventory.indexOf(widget->parentWidget()->objectName()) < i,
                         qPrintable(window + u'.' + component.name));
            }
        }
    }

    // Every auto-sized label on the three windows is at least as wide as its caption needs; the
    // editor has no such labels to check.
    void labelsShowTheirWholeCaption()
    {
        for (const QString &window : {u"Form1"_s, u"AboutBox"_s, u"fmRegSer"_s}) {
            for (const Component &component : designed(window).inventory().components()) {
                if (auto *label = qobject_cast<AutoSizeLabel *>(component.object.data()))
                    QVERIFY2(label->width() >= label->captionWidth(),
                             qPrintable(window + u'.' + component.name));
            }
        }
        // Its caption is wider in the installed face than the designer measured it.
        const auto *label = m_windows->fmRegSer().component<AutoSizeLabel>(u"Label3"_s);
        QVERIFY(label->width() > 125);
    }

    // After StatusBar1 the main window lists its menu in menu order (the bar, then 13 items) and
    // then its 12 non-visual components: 26 entries in all, each with its designed kind.
    void menuThenNonVisualComponentsCloseTheMainWindow()
    {
        const QList<Component> &components = m_windows->Form1.inventory().components();
        const qsizetype statusBar = m_windows->Form1.inventory().indexOf(u"StatusBar1"_s);
        QStringList tail;
        QStringList tailKinds;
        for (qsizetype i = statusBar + 1; i < components.size(); ++i) {
            tail.append(components.at(i).name);
            tailKinds.append(components.at(i).kind);
        }
        const QStringList expected{
            u"MainMenu1"_s, u"Quorvel1"_s,    u"SettSetting1"_s,    u"View1"_s,
            u"Query1"_s,    u"Tool1"_s,       u"SelectLanguage1"_s, u"mnuEnglish"_s,
            u"mnuGerman"_s, u"mnuDutch"_s,    u"mnuItalian"_s,      u"EditLanguageFile1"_s,
            u"Help1"_s,     u"About1"_s,      u"ClientSocket"_s,    u"ADOConnection1"_s,
            u"ADOQuery2"_s, u"DataSource1"_s, u"adoQClientID"_s,    u"IdUDPServer1"_s,
            u"ADOQuery3"_s, u"DataSource2"_s, u"adoQReport"_s,      u"Timer1"_s,
            u"Timer2"_s,    u"TMClose"_s};
        QCOMPARE(tail, expected);
        QStringList expectedKinds{u"TMainMenu"_s};
        for (int i = 0; i < 13; ++i)
            expectedKinds.append(u"TMenuItem"_s);
        expectedKinds << u"TClientSocket"_s << u"TADOConnection"_s << u"TADOQuery"_s
                      << u"TDataSource"_s << u"TADOQuery"_s << u"TIdUDPServer"_s << u"TADOQuery"_s
                      << u"TDataSource"_s << u"TADOQuery"_s << u"TTimer"_s << u"TTimer"_s
                      << u"TTimer"_s;
        QCOMPARE(tailKinds, expectedKinds);
        // Everything before the status bar is a control.
        for (qsizetype i = 0; i < statusBar; ++i)
            QVERIFY(qobject_cast<QWidget *>(components.at(i).object.data()));

        // The editor ends with its save dialog and then its open dialog.
        const ComponentInventory &editor = m_windows->frmLang().inventory();
        QCOMPARE(editor.components().at(editor.components().size() - 2).kind, u"TSaveDialog"_s);
        QCOMPARE(editor.components().constLast().kind, u"TOpenDialog"_s);
    }

    void hintsAreEmpty()
    {
        // No hint keeps a caption from the language file, the counter's neither;
        // only the report's row count, whose text is never a caption, opts out.
        for (const QString &window : {u"Form1"_s, u"AboutBox"_s, u"fmRegSer"_s, u"frmLang"_s}) {
            for (const Component &component : designed(window).inventory().components()) {
                // lblRows is the only component whose hint is "NULL"; every other hint is empty.
                const bool rowCount = window == u"Form1"_s && component.name == u"lblRows"_s;
                QCOMPARE(component.hint, rowCount ? u"NULL"_s : QString());
            }
        }
    }

    // apply() sets the application name, the desktop file name and the version; the icon must
    // offer six sizes, from 16 to 128 pixels, in ascending order.
    void applicationGoesByItsNameAndIcon()
    {
        ApplicationIdentity::apply();
        // Paths and the windows' class keep the program's own name; the task
        // bar finds the desktop entry by it.
        QCOMPARE(QCoreApplication::applicationName(), u"quorvel-client"_s);
        QCOMPARE(QGuiApplication::desktopFileName(), u"example.quorvel.client"_s);
        QCOMPARE(QCoreApplication::applicationVersion(), Version::Text.toString());
        // Each picture of the window icon is built into the program and has
        // the size it offers.
        const QIcon icon = ApplicationIdentity::windowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        QCOMPARE(sizes,
                 (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
        for (const QSize &size : sizes)
            QCOMPARE(icon.pixmap(size).size(), size);
    }

    // The bar carries five top-level items; the language items form an exclusive group of four
    // with English checked at the start.
    void mainMenu()
    {
        QMenuBar *bar = m_windows->Form1.menuBar();
        QCOMPARE(m_windows->Form1.component<QMenuBar>(u"MainMenu1"_s), bar);
        QCOMPARE(names(bar->actions()), (QStringList{u"Quorvel1"_s, u"SettSetting1"_s, u"View1"_s,
                                                     u"Tool1"_s, u"Help1"_s}));
        // Gives the submenu opened by a menu item.
        auto menuOf = [this](const QString &item) { return form1<QAction>(item)->menu(); };
        QCOMPARE(names(menuOf(u"View1"_s)->actions()), QStringList{u"Query1"_s});
        QCOMPARE(names(menuOf(u"Tool1"_s)->actions()),
                 (QStringList{u"SelectLanguage1"_s, u"EditLanguageFile1"_s}));
        QCOMPARE(names(menuOf(u"SelectLanguage1"_s)->actions()),
                 (QStringList{u"mnuEnglish"_s, u"mnuGerman"_s, u"mnuDutch"_s, u"mnuItalian"_s}));
        QCOMPARE(names(menuOf(u"Help1"_s)->actions()), QStringList{u"About1"_s});
        // The captions as designed, shown with the mnemonics chosen for them.
        QCOMPARE(form1<QAction>(u"SelectLanguage1"_s)->text(), u"&Select Language"_s);
        QCOMPARE(form1<QAction>(u"EditLanguageFile1"_s)->text(), u"&Edit Language File"_s);

        QVERIFY(form1<QAction>(u"mnuEnglish"_s)->isChecked());
        QActionGroup *group = form1<QAction>(u"mnuEnglish"_s)->actionGroup();
        QVERIFY(group && group->isExclusive());
        QCOMPARE(group->actions().size(), 4);
        // Triggering Dutch moves the check there; English is triggered again afterwards because
        // later tests share these windows.
        form1<QAction>(u"mnuDutch"_s)->trigger();
        QVERIFY(form1<QAction>(u"mnuDutch"_s)->isChecked());
        QVERIFY(!form1<QAction>(u"mnuEnglish"_s)->isChecked());
        form1<QAction>(u"mnuEnglish"_s)->trigger();
        // Only the language items carry a check mark.
        QVERIFY(!form1<QAction>(u"Quorvel1"_s)->isCheckable());
    }

    void behaviourSettings()
    {
        // Both sender and client ID fields take at most 12 characters.
        QCOMPARE(form1<QLineEdit>(u"edtSender"_s)->maxLength(), 12);
        QCOMPARE(m_windows->fmRegSer().component<QLineEdit>(u"edtClientID"_s)->maxLength(), 12);
        // Send and the registration window's btnRecpt start disabled; Exit is usable at once.
        QVERIFY(!form1<QPushButton>(u"btnSend"_s)->isEnabled());
        QVERIFY(form1<QPushButton>(u"btnExit"_s)->isEnabled());
        QVERIFY(!m_windows->fmRegSer().component<QPushButton>(u"btnRecpt"_s)->isEnabled());
        QVERIFY(form1<QListWidget>(u"listType"_s)->isHidden());
        QVERIFY(!form1<QListWidget>(u"lstRecpt"_s)->isHidden());

        // The recipient box accepts typing but offers no completion and never adds what is typed
        // to its list.
        auto *recipients = form1<QComboBox>(u"cboRecpt"_s);
        QVERIFY(recipients->isEditable());
        QVERIFY(!recipients->completer());
        QCOMPARE(recipients->insertPolicy(), QComboBox::NoInsert);
        QVERIFY(!form1<QComboBox>(u"cboGroupList"_s)->isEditable());
        QVERIFY(!form1<QComboBox>(u"cboPreMsg"_s)->isEditable());

        // Right-to-left layout puts the check box to the right of its caption.
        QCOMPARE(form1<QCheckBox>(u"chkGroupAll"_s)->layoutDirection(), Qt::RightToLeft);
        QVERIFY(!form1<QLineEdit>(u"edtNull"_s)->hasFrame());
        QCOMPARE(form1<QPlainTextEdit>(u"memMsg"_s)->verticalScrollBarPolicy(),
                 Qt::ScrollBarAlwaysOn);
        QVERIFY(form1<QPlainTextEdit>(u"DBMemo3"_s)->isReadOnly());
        QVERIFY(!form1<QPlainTextEdit>(u"memMsg"_s)->isReadOnly());
        // The two lists differ in row height: 16 and 14 pixels, set through their delegates.
        QCOMPARE(itemHeight(form1<QListWidget>(u"lstRecpt"_s)), 16);
        QCOMPARE(itemHeight(form1<QListWidget>(u"listType"_s)), 14);
        QVERIFY(form1<QDateTimeEdit>(u"StartDatePicker"_s)->calendarPopup());
        QCOMPARE(form1<QDateTimeEdit>(u"StartDatePicker"_s)->date(), QDate(2014, 1, 21));
        // The end picker shows only a date, with no time sections.
        QCOMPARE(form1<QDateTimeEdit>(u"EndDatePicker"_s)->displayedSections() &
                     QDateTimeEdit::TimeSections_Mask,
                 0);
        // Designed as no Tab stops, the registration fields are stops once the
        // window has set up its keyboard; its one-pixel focus sink is none.
        for (const QString &name : {u"txtIP"_s, u"edtPort"_s, u"edtClientID"_s}) {
            const auto *edit = m_windows->fmRegSer().component<QLineEdit>(name);
            QVERIFY2(edit->focusPolicy() & Qt::TabFocus, qPrintable(name));
        }
        QCOMPARE(m_windows->fmRegSer().component<QLineEdit>(u"edtNull"_s)->focusPolicy(),
                 Qt::NoFocus);
        // OK answers Return in About, while Exit is no auto-default button, so Return never exits
        // the main window.
        QVERIFY(m_windows->AboutBox().component<QPushButton>(u"OKButton"_s)->isDefault());
        QVERIFY(!form1<QPushButton>(u"btnExit"_s)->autoDefault());
    }

    // Timer2 drives the clock and runs every second from the start; Timer1 and TMClose wait to be
    // started, TMClose with a one-second interval.
    void timers()
    {
        const auto *clock = form1<QTimer>(u"Timer2"_s);
        QVERIFY(clock->isActive());
        QCOMPARE(clock->interval(), 1000);
        QVERIFY(!form1<QTimer>(u"Timer1"_s)->isActive());
        QVERIFY(!form1<QTimer>(u"TMClose"_s)->isActive());
        QCOMPARE(form1<QTimer>(u"TMClose"_s)->interval(), 1000);
    }

    // The non-visual components start as plain QObjects under Form1 with their designed names,
    // until real objects take their places.
    void placeholdersStandInForLaterObjects()
    {
        for (const QString &name : {u"ClientSocket"_s, u"ADOConnection1"_s, u"adoQReport"_s,
                                    u"DataSource2"_s, u"IdUDPServer1"_s}) {
            QObject *placeholder = form1<QObject>(name);
            QCOMPARE(placeholder->objectName(), name);
            QCOMPARE(placeholder->parent(), &m_windows->Form1);
        }
        // Discovery answers from the start: the session's responder is in place at once.
        QCOMPARE(SessionProbe::discovery(m_windows->session).objectName(), u"IdUDPServer1"_s);

        // A middle entry of three shows that replace keeps the position (index 1), the kind and
        // the hint, gives the new object the name, and returns the object it replaced; an unknown
        // name returns nullptr.
        ComponentInventory inventory;
        QObject owner;
        for (const QString &name : {u"before"_s, u"socket"_s, u"after"_s}) {
            auto *object = new QObject(&owner);
            object->setObjectName(name);
            inventory.add(u"TClientSocket"_s, object, u"hint"_s);
        }
        QObject *placeholder = inventory.find(u"socket"_s)->object;
        auto *real = new QTimer(&owner);
        QCOMPARE(inventory.replace(u"socket"_s, real), placeholder);
        QCOMPARE(inventory.indexOf(u"socket"_s), 1);
        QCOMPARE(inventory.object<QTimer>(u"socket"_s), real);
        QCOMPARE(real->objectName(), u"socket"_s);
        QCOMPARE(inventory.find(u"socket"_s)->kind, u"TClientSocket"_s);
        QCOMPARE(inventory.find(u"socket"_s)->hint, u"hint"_s);
        QCOMPARE(inventory.replace(u"missing"_s, real), nullptr);
    }

    // The report has five fixed, unmovable, read-only columns: widths 116 + 150 + 195 + 110 + 409
    // = 980, bold centred titles. The first column is centred and uses the grid's own font, the
    // time column uses a 9-point monospace font, and the message column is aligned left.
    void reportGrid()
    {
        auto *grid = form1<DataGrid>(u"DBGrid3"_s);
        const QStringList titles{u"Sender"_s, u"Rrecipient"_s, u"Send Time"_s, u"Status"_s,
                                 u"Message"_s};
        const QList<int> widths{116, 150, 195, 110, 409};
        QCOMPARE(grid->columnCount(), 5);
        QCOMPARE(grid->model()->columnCount(), 5);
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(grid->model()->headerData(k, Qt::Horizontal).toString(), titles.at(k));
            QCOMPARE(grid->horizontalHeader()->sectionSize(k), widths.at(k));
            const auto titleFont =
                grid->model()->headerData(k, Qt::Horizontal, Qt::FontRole).value<QFont>();
            QCOMPARE(titleFont.family(), u"Liberation Sans"_s);
            QCOMPARE(titleFont.pointSize(), 10);
            QVERIFY(titleFont.bold());
            QCOMPARE(grid->model()->headerData(k, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     (Qt::AlignHCenter | Qt::AlignVCenter).toInt());
        }
        QCOMPARE(grid->column(4).cellAlignment, Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(grid->column(0).cellAlignment, Qt::AlignHCenter | Qt::AlignVCenter);
        QVERIFY(!grid->column(0).cellFont);
        QCOMPARE(grid->column(2).cellFont->family(), u"Liberation Mono"_s);
        QCOMPARE(grid->column(2).cellFont->pointSize(), 9);
        QVERIFY(grid->verticalHeader()->isHidden());
        QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(!grid->horizontalHeader()->sectionsMovable());
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Tab leaves the grid; the arrows move between its cells.
        QVERIFY(!grid->tabKeyNavigation());
    }

    // The grid's model wraps the data model: the rows come from the data, while titles and widths
    // come from the grid's columns, so "recipient" shows as the column's title. Cells stay
    // read-only, and with no data model the two columns still remain.
    void reportGridKeepsItsColumnsOverAnyModel()
    {
        DataGrid grid;
        const DataGrid *report = form1<DataGrid>(u"DBGrid3"_s);
        grid.setColumns({report->column(0), report->column(1)});
        QStandardItemModel rows(3, 2);
        rows.setHorizontalHeaderLabels({u"sender"_s, u"recipient"_s});
        rows.setItem(0, 0, new QStandardItem(u"DESK01"_s));
        grid.setDataModel(&rows);
        QCOMPARE(grid.dataModel(), &rows);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), u"Rrecipient"_s);
        QCOMPARE(grid.horizontalHeader()->sectionSize(1), 150);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
        grid.setColumnTitle(0, u"Absender"_s);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), u"Absender"_s);
        grid.setDataModel(nullptr);
        QCOMPARE(grid.dataModel(), nullptr);
        QCOMPARE(grid.model()->columnCount(), 2);
    }

    // A report row is one line of the grid's font high, whether the font
    // came while the grid was hidden or while it is shown.
    void reportRowsAreALineOfTheGridFontHigh()
    {
        DataGrid grid;
        QStandardItemModel rows(2, 1);
        grid.setDataModel(&rows);
        const QFont small(u"Courier New"_s, 9);
        grid.setFont(small);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // A row is the font's line height plus 5 pixels: a 14-pixel line gives a 19-pixel row.
        QCOMPARE(grid.rowHeight(1), QFontMetrics(small).height() + 5);
        const QFont large(u"Courier New"_s, 20);
        grid.setFont(large);
        QCOMPARE(grid.rowHeight(1), QFontMetrics(large).height() + 5);
    }

    void textGrid()
    {
        StringGrid *grid = m_windows->frmLang().StringGrid1();
        QCOMPARE(grid->columnCount(), 4);
        const QList<int> widths{47, 211, 239, 222};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(grid->columnWidth(column), widths.at(column));
        // gridRowCount counts the title row, which is the horizontal header, so 50 grid rows are
        // 49 model rows; setGridRowCount(3) leaves 2.
        QCOMPARE(grid->gridRowCount(), 50);
        QCOMPARE(grid->rowCount(), 49); // the header row is the column header
        QCOMPARE(grid->fixedColumns(), 3);
        QCOMPARE(grid->rowHeight(0), 20);
        QVERIFY(grid->verticalHeader()->isHidden());

        // cell(column, row) with row 0 addresses the header; row 2 addresses model row 1, hence
        // item(1, 1).
        grid->setCell(3, 0, u"Current"_s);
        grid->setCell(1, 2, u"Form1_btnSend"_s);
        QCOMPARE(grid->cell(3, 0), u"Current"_s);
        QCOMPARE(grid->horizontalHeaderItem(3)->text(), u"Current"_s);
        QCOMPARE(grid->item(1, 1)->text(), u"Form1_btnSend"_s);
        QCOMPARE(grid->cell(1, 2), u"Form1_btnSend"_s);

        // Only the last column opens an editor.
        const QModelIndex fixed = grid->model()->index(1, 2);
        const QModelIndex current = grid->model()->index(1, 3);
        // The warning must appear when the fixed column refuses an editor; if it were missing, the
        // test would fail.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        grid->edit(fixed);
        QVERIFY(!grid->indexWidget(fixed));
        grid->edit(current);
        QVERIFY(grid->indexWidget(current));
        grid->setGridRowCount(3);
        QCOMPARE(grid->rowCount(), 2);
    }

    void windowFrames()
    {
        TForm1 &form = m_windows->Form1;
        // The client area is the panels' 577 pixels plus the 24-pixel status bar: 601 high.
        QCOMPARE(form.centralWidget()->size(), QSize(698, 601));
        // No smaller than designed, but free to grow: a window manager maximizes
        // only a window whose size hints allow it.
        QCOMPARE(form.size(), form.minimumSize());
        QVERIFY(form.maximumSize().width() > form.minimumSize().width());
        QVERIFY(form.maximumSize().height() > form.minimumSize().height());
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form.font().family(), u"Liberation Sans"_s);

        // About and the registration window have a fixed size and can only be closed; the editor
        // alone can be resized.
        for (QDialog *dialog : {static_cast<QDialog *>(&m_windows->AboutBox()),
                                static_cast<QDialog *>(&m_windows->fmRegSer())}) {
            QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
            QVERIFY(!(dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
            QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        }
        // About is its 180-pixel panel plus the 25-pixel OK button below it: 205 high.
        QCOMPARE(m_windows->AboutBox().size(), QSize(310, 205));
        QCOMPARE(m_windows->fmRegSer().size(), QSize(370, 281));
        QCOMPARE(m_windows->frmLang().size(), QSize(759, 453));
        QVERIFY(m_windows->frmLang().minimumSize() != m_windows->frmLang().maximumSize());
    }

    // The registration window, About and the editor come into being when
    // first opened, modal over the main window, and are the same windows
    // every time after that.
    void windowsAreBuiltWhenFirstOpened_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::newRow("Setting") << u"SettSetting1"_s;
        QTest::newRow("About") << u"About1"_s;
        QTest::newRow("Edit Language File") << u"EditLanguageFile1"_s;
    }
    // Each case uses fresh windows, so no dialog exists before the first trigger. A zero-delay
    // timer finds the active modal dialog and rejects it; this works both when the trigger waits
    // for the dialog, since the timer runs in the dialog's event loop, and when it returns at
    // once, through qWaitFor.
    void windowsAreBuiltWhenFirstOpened()
    {
        QFETCH(QString, menuItem);
        ClientWindows windows(m_messenger, m_clock, {.discoveryPort = 0});
        QVERIFY(windows.Form1.findChildren<QDialog *>().isEmpty());
        const auto openFromMenu = [&] {
            QPointer<QDialog> opened;
            QTimer::singleShot(0, &windows.Form1, [&opened] {
                opened = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (opened)
                    opened->reject();
            });
            windows.Form1.component<QAction>(menuItem)->trigger();
            // Setting opens its window without waiting for it to close.
            if (!QTest::qWaitFor([&opened] { return !opened.isNull(); }))
                return static_cast<QDialog *>(nullptr);
            return opened.data();
        };
        QDialog *first = openFromMenu();
        QVERIFY(first);
        QCOMPARE(first->parentWidget(), &windows.Form1);
        QCOMPARE(openFromMenu(), first);
        QDialog *expected = menuItem == u"About1"_s ? static_cast<QDialog *>(&windows.AboutBox())
                            : menuItem == u"SettSetting1"_s
                                ? static_cast<QDialog *>(&windows.fmRegSer())
                                : &windows.frmLang();
        QCOMPARE(first, expected);
        // After two openings Form1 owns exactly one dialog, so the second trigger reused the
        // window instead of building another.
        QCOMPARE(windows.Form1.findChildren<QDialog *>(), QList<QDialog *>{first});
    }

    // Both panels have the same bounds; the later sibling is painted on top, and its filled
    // background hides the query panel beneath it.
    void sendPanelLiesInFront()
    {
        QWidget *client = m_windows->Form1.centralWidget();
        const auto *query = form1<QWidget>(u"panQuery"_s);
        const auto *send = form1<QWidget>(u"panSend"_s);
        QVERIFY(client->children().indexOf(send) > client->children().indexOf(query));
        QVERIFY(send->autoFillBackground());
    }

    void statusBarPanels()
    {
        StatusPanelBar *bar = m_windows->Form1.StatusBar1();
        QCOMPARE(bar->panelCount(), 4);
        QCOMPARE(bar->panelWidth(0), 20);
        QCOMPARE(bar->panelWidth(1), 420);
        // The link's state, beside the clock.
        QCOMPARE(bar->panelWidth(TForm1::LinkStatePanel), 100);
        QCOMPARE(bar->panelWidth(TForm1::ClockPanel), 50);
        QCOMPARE(bar->panelText(0), QString());
        // The clock panel reaches to the right edge so the whole time shows.
        QCOMPARE(bar->panelRect(TForm1::ClockPanel).right(), bar->width() - 2);
        const int needed = bar->fontMetrics().horizontalAdvance(u"2014/01/21 09:05:07"_s);
        QVERIFY(bar->panelRect(TForm1::ClockPanel).width() > needed);
    }

    // Only kind 2 turns the message red; 0, 1 and a kind with no name (3) stay black.
    void statusMessageColour_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("colour");
        // clang-format off
        QTest::newRow("nothing") << 0 << QColor(0, 0, 0);
        QTest::newRow("notice") << 1 << QColor(0, 0, 0);
        QTest::newRow("failure") << 2 << QColor(255, 0, 0);
        QTest::newRow("unknown") << 3 << QColor(0, 0, 0);
        // clang-format on
    }
    void statusMessageColour()
    {
        QFETCH(int, kind);
        QFETCH(QColor, colour);
        TForm1 &form = m_windows->Form1;
        // The kind is set in the session state directly; the colour is picked up when the message
        // is set, and both are reset afterwards for the shared window.
        SessionProbe::state(form.session()).StatusKind = StatusKind(kind);
        form.setStatusMessage(u" There are 2 data transmission failed."_s);
        QCOMPARE(form.statusMessage(), u" There are 2 data transmission failed."_s);
        QCOMPARE(form.statusMessageColor(), colour);
        SessionProbe::state(form.session()).StatusKind = StatusKind::Nothing;
        form.setStatusMessage(QString());
    }

    void clockShowsTheTimeFromTheFirstTick()
    {
        ManualClock clock;
        ClientSession session(m_messenger, clock, {.discoveryPort = 0});
        TForm1 form(session, clock);
        // The clock stays empty until Timer2's first tick, which QTRY waits for; the text is then
        // the manual clock's time.
        QCOMPARE(form.clockText(), QString());
        QTRY_COMPARE(form.clockText(), u"2014/01/21 09:05:07"_s);
        clock.dateTime = QDateTime(QDate(2014, 12, 1), QTime(23, 59, 0));
        // Calling the timer's handler directly shows the format yyyy/MM/dd HH:mm:ss: 1 December
        // 2014, 23:59:00 gives "2014/12/01 23:59:00".
        form.Timer2Timer();
        QCOMPARE(form.clockText(), u"2014/12/01 23:59:00"_s);
    }
};

QTEST_MAIN(TestWindows)
#include "test_windows.moc"
