// The proportional layout: controls scaled from their recorded reference,
// truncated, fonts by the smaller factor, the reference restored exactly,
// and what never takes part; the main window maximized and restored, the
// editor shrunk.
#include "ManualClock.h"
#include "RecordingMessenger.h"
#include "WorkingDirectory.h"
#include "ui/ClientWindows.h"
#include "ui/ComponentInventory.h"
#include "ui/DesignFonts.h"
#include "ui/LayoutScaler.h"
#include "ui/StringGrid.h"
#include "ui/TfrmLang.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Gives each control an explicit point size, which the scaler scales by the smaller of the two
// factors and truncates.
QFont pointFont(int points)
{
    QFont font(u"Arial"_s);
    font.setPointSize(points);
    return font;
}

// A hidden window of 200 by 100 (hidden, so it has no frame) with a few
// controls, a nested one among them, and components that never move.
struct ScaledWindow {
    // The window stays hidden, so the frame function below returns the bare size plus `frame`,
    // which starts at zero; the recorded outer size is then 200 by 100.
    ScaledWindow()
    {
        window.resize(200, 100);
        add(u"TButton"_s, u"btnSend"_s, new QPushButton(&window), {15, 10, 70, 40}, 12);
        add(u"TPanel"_s, u"Panel1"_s, new QFrame(&window), {10, 50, 100, 40}, 8);
        // Parented to Panel1, so its bounds are local to the panel and scale by the window's
        // factors, not by the panel's own size.
        add(u"TLabel"_s, u"Label1"_s, new QLabel(object<QWidget>(u"Panel1"_s)), {3, 5, 41, 16}, 10);
        // A widget of an excluded kind, named in another letter case.
        auto *menu = new QMenuBar(&window);
        menu->setObjectName(u"MainMenu1"_s);
        menu->setGeometry(0, 0, 200, 20);
        // The menu, item and timer get no bounds or font through add; the scaler's excluded kinds
        // keep the menu bar where it is.
        inventory.add(u"TMainMenu"_s, menu);
        auto *item = new QAction(u"File"_s, &window);
        item->setObjectName(u"File1"_s);
        inventory.add(u"TMenuItem"_s, item);
        auto *timer = new QTimer(&window);
        timer->setObjectName(u"Timer1"_s);
        inventory.add(u"TTimer"_s, timer);
    }
    // Names, places and fonts a control, then registers it under its kind so the scaler finds it;
    // returns the control for tests that add one late.
    QWidget *add(const QString &kind, const QString &name, QWidget *control, QRect bounds,
                 int points)
    {
        control->setObjectName(name);
        control->setGeometry(bounds);
        control->setFont(pointFont(points));
        inventory.add(kind, control);
        return control;
    }
    template <typename T> T *object(const QString &name) { return inventory.object<T>(name); }

    // Declared before scaler, so window, inventory and frame are constructed before scaler takes
    // references to them.
    QWidget window;
    ComponentInventory inventory;
    // The frame a window manager would put around the window, as it changes.
    QSize frame{0, 0};
    // The excluded kinds are written "tmainmenu" and "TTIMER" while the components are registered
    // as TMainMenu and TTimer, so the tests rely on the exclusion ignoring letter case. The lambda
    // reports the outer size as the inner size plus the frame a test sets.
    LayoutScaler scaler{window,
                        inventory,
                        {u"tmainmenu"_s, u"TTIMER"_s},
                        [this](const QWidget &framed) { return framed.size() + frame; }};
};

// Every control's bounds and font size, to compare a layout with another.
QList<std::pair<QRect, int>> snapshot(const ComponentInventory &inventory)
{
    // Only widgets are collected, since actions and timers have no bounds. The list follows the
    // inventory's order, so two snapshots of one inventory compare element by element.
    QList<std::pair<QRect, int>> result;
    for (const Component &component : inventory.components()) {
        if (auto *widget = qobject_cast<QWidget *>(component.object.data()))
            result.append({widget->geometry(), widget->font().pointSize()});
    }
    return result;
}

// Mirrors the scaler's truncation toward zero: 70 at 1.37 is 95.9 and becomes 95.
int truncated(int value, double factor)
{
    return static_cast<int>(std::trunc(value * factor));
}

} // namespace

class TestLayoutScaler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once for the whole run, before any fixture builds its fonts.
    void initTestCase() { installDesignFontSubstitutions(); }

    void grownWindowScalesEveryControl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<int>("points");
        // The window grown by 1.5 in width and 1.2 in height.
        // clang-format off
        QTest::newRow("button: 12 pt becomes 14") << u"btnSend"_s << QRect(22, 12, 105, 48) << 14;
        // Bounds 10, 50, 100, 40 become 15, 60, 150, 48; 8 pt times 1.2 is 9.6, truncated to 9.
        QTest::newRow("panel") << u"Panel1"_s << QRect(15, 60, 150, 48) << 9;
        // Bounds 3, 5, 41, 16 become 4 (4.5), 6, 61 (61.5) and 19 (19.2); 10 pt times 1.2 is
        // exactly 12.
        QTest::newRow("label, relative to its panel") << u"Label1"_s << QRect(4, 6, 61, 19) << 12;
        // clang-format on
    }
    // Each row builds a fresh fixture, records at 200 by 100 and scales at 300 by 120, so rows
    // share no state.
    void grownWindowScalesEveryControl()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QFETCH(int, points);
        ScaledWindow fixture;
        fixture.scaler.RecordLayout();
        fixture.window.resize(300, 120);
        fixture.scaler.ScaleLayout();
        QCOMPARE(fixture.scaler.horizontalFactor(), 1.5);
        QCOMPARE(fixture.scaler.verticalFactor(), 1.2);
        const QWidget *control = fixture.object<QWidget>(name);
        QCOMPARE(control->geometry(), bounds);
        QCOMPARE(control->font().pointSize(), points);
    }

    void factorsAreOuterSizeOverOuterSize()
    {
        // Framed as designed: 200 by 100 outside, 192 by 70 inside.
        ScaledWindow fixture;
        fixture.window.resize(192, 70);
        fixture.scaler.RecordLayout(); // before the window manager framed it
        fixture.frame = QSize(8, 30);
        QEvent activated(QEvent::WindowActivate);
        // The test expects this activation to make the scaler re-read the outer size through the
        // frame function: 192 + 8 by 70 + 30.
        QCoreApplication::sendEvent(&fixture.window, &activated);
        QCOMPARE(fixture.scaler.referenceOuterSize(), QSize(200, 100));
        const auto reference = snapshot(fixture.inventory);

        // Maximized, without borders and with a lower title: 1.5 and 1.2 times outside.
        fixture.frame = QSize(0, 22);
        // From the inside sizes the factors would be 300/192 = 1.5625 and 98/70 = 1.4; the outside
        // is 300 by 98 + 22 = 120, which gives the expected 1.5 and 1.2.
        fixture.window.resize(300, 98);
        fixture.scaler.ScaleLayout();
        QCOMPARE(fixture.scaler.horizontalFactor(), 1.5);
        QCOMPARE(fixture.scaler.verticalFactor(), 1.2);
        const QWidget *button = fixture.object<QWidget>(u"btnSend"_s);
        QCOMPARE(button->geometry(), QRect(22, 12, 105, 48));
        QCOMPARE(button->font().pointSize(), 14); // 12 pt: 14.4, truncated
        QCOMPARE(fixture.object<QWidget>(u"Label1"_s)->geometry(), QRect(4, 6, 61, 19));

        // Restored, framed as before: the reference exactly.
        fixture.frame = QSize(8, 30);
        // Outside 200 by 100 again, factors 1 and 1, so every control must return to its recorded
        // bounds and font.
        fixture.window.resize(192, 70);
        fixture.scaler.ScaleLayout();
        QCOMPARE(snapshot(fixture.inventory), reference);
    }

    void dockedControlsAreDockedAgain()
    {
        ScaledWindow fixture;
        // A panel with a bevel of one pixel, its area shared by three docked controls.
        auto *panel = new QFrame(&fixture.window);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        // With a one-pixel bevel the contents rectangle starts at (1, 1); 101 by 61 at x 100
        // scales to 151 by 73 at x 150.
        fixture.add(u"TPanel"_s, u"panDock"_s, panel, {100, 0, 101, 61}, 8);
        // Registers a child of the panel with a dock edge and no font of its own, so only its
        // bounds are checked.
        const auto dock = [&](const QString &name, QRect bounds, Dock edge) {
            auto *control = new QFrame(panel);
            control->setObjectName(name);
            control->setGeometry(bounds);
            fixture.inventory.add(u"TPanel"_s, control, {}, edge);
        };
        dock(u"panTop"_s, {1, 1, 99, 20}, Dock::Top);
        dock(u"panFill"_s, {1, 21, 99, 29}, Dock::Client);
        dock(u"panBottom"_s, {1, 50, 99, 10}, Dock::Bottom);
        fixture.scaler.RecordLayout();
        fixture.window.resize(300, 120);
        fixture.scaler.ScaleLayout();
        // The panel is 151 by 73, so its area is 149 by 71 from (1, 1); scaled
        // alone, the controls would be 148 wide and leave a gap of a pixel.
        QCOMPARE(panel->geometry(), QRect(150, 0, 151, 73));
        // The top control takes the area's full width 149 rather than 148 (99 times 1.5,
        // truncated); its height 20 scales to 24.
        QCOMPARE(fixture.object<QWidget>(u"panTop"_s)->geometry(), QRect(1, 1, 149, 24));
        // The bottom height 10 becomes 12, set on the area's bottom edge: 1 + 71 − 12 = 60.
        QCOMPARE(fixture.object<QWidget>(u"panBottom"_s)->geometry(), QRect(1, 60, 149, 12));
        // The fill takes what remains between them: from 1 + 24 = 25, with height 71 − 24 − 12 =
        // 35.
        QCOMPARE(fixture.object<QWidget>(u"panFill"_s)->geometry(), QRect(1, 25, 149, 35));

        fixture.window.resize(200, 100);
        fixture.scaler.ScaleLayout();
        // Back at the recorded size the fill returns to its recorded 99 by 29.
        QCOMPARE(fixture.object<QWidget>(u"panFill"_s)->geometry(), QRect(1, 21, 99, 29));
    }

    void referenceSizeRestoresTheReferenceExactly()
    {
        ScaledWindow fixture;
        fixture.scaler.RecordLayout();
        const auto reference = snapshot(fixture.inventory);
        // 131 by 77 gives uneven factors; each scale starts from the recorded reference, not from
        // the current bounds, so truncation does not pile up and 200 by 100 lands back on the
        // reference.
        for (const QSize size : {QSize(300, 120), QSize(131, 77), QSize(200, 100)}) {
            fixture.window.resize(size);
            fixture.scaler.ScaleLayout();
        }
        QCOMPARE(snapshot(fixture.inventory), reference);
    }

    void whatDoesNotTakePartStaysPut()
    {
        ScaledWindow fixture;
        // No record has been taken, so scaling has no reference and the button keeps its design
        // bounds.
        fixture.window.resize(100, 50); // before the record: nothing happens
        fixture.scaler.ScaleLayout();
        QCOMPARE(fixture.object<QWidget>(u"btnSend"_s)->geometry(), QRect(15, 10, 70, 40));

        fixture.window.resize(200, 100);
        fixture.scaler.RecordLayout();
        // Added after the record, so the scaler has no reference for it and leaves it as created
        // even when the window doubles.
        auto *late = fixture.add(u"TButton"_s, u"btnLate"_s, new QPushButton(&fixture.window),
                                 {20, 20, 50, 20}, 8);
        fixture.window.resize(400, 200);
        fixture.scaler.ScaleLayout();
        QCOMPARE(late->geometry(), QRect(20, 20, 50, 20));
        QCOMPARE(late->font().pointSize(), 8);
        // An excluded kind: still the 200 by 20 it was given, though the window is now 400 by 200.
        QCOMPARE(fixture.object<QMenuBar>(u"MainMenu1"_s)->geometry(), QRect(0, 0, 200, 20));
        QCOMPARE(fixture.object<QTimer>(u"Timer1"_s)->interval(), 0);
        // Recorded at 200 by 100 and scaled at 400 by 200: factors 2 and 2, so 15, 10, 70, 40
        // doubles.
        QCOMPARE(fixture.object<QWidget>(u"btnSend"_s)->geometry(), QRect(30, 20, 140, 80));
    }

    void refusedValueEndsOnlyThatControl()
    {
        ScaledWindow fixture;
        fixture.object<QWidget>(u"btnSend"_s)->setMaximumWidth(80);
        // Point size -1 with a pixel size from the style sheet leaves no point size to scale; the
        // label's bounds are still expected to scale.
        fixture.object<QWidget>(u"Label1"_s)->setFont(QFont(u"Arial"_s, -1)); // no point size
        fixture.object<QWidget>(u"Label1"_s)->setStyleSheet(u"font-size: 13px"_s);
        fixture.scaler.RecordLayout();
        fixture.window.resize(300, 120);
        fixture.scaler.ScaleLayout();
        // Moved, but the refused width leaves its height and font as they were.
        const QWidget *button = fixture.object<QWidget>(u"btnSend"_s);
        // x and y scale to 22 and 12, but the 105 width exceeds the maximum of 80; the test
        // expects that control's later steps to stop there, so its height stays 40 and its font 12
        // pt, while the panel and label scale normally.
        QCOMPARE(button->geometry(), QRect(22, 12, 80, 40));
        QCOMPARE(button->font().pointSize(), 12);
        QCOMPARE(fixture.object<QWidget>(u"Panel1"_s)->geometry(), QRect(15, 60, 150, 48));
        QCOMPARE(fixture.object<QWidget>(u"Label1"_s)->geometry(), QRect(4, 6, 61, 19));
    }

    void mainWindowMaximizedAndRestored()
    {
        WorkingDirectory directory;
        RecordingMessenger messenger;
        ManualClock clock;
        ClientWindows windows(messenger, clock, {.discoveryPort = 0});
        TForm1 &form = windows.Form1;
        form.FormCreate();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto reference = snapshot(form.inventory());
        // The reference is the frame geometry, so the factors below are outer size over outer
        // size, as in the hidden fixture.
        const QSize referenceOuter = form.frameGeometry().size();
        const QFont menuFont = form.menuBar()->font();

        form.showMaximized();
        QTRY_VERIFY(form.isMaximized());
        QTRY_VERIFY(form.frameGeometry().size() != referenceOuter);
        // The factors depend on the screen, so the expected bounds are derived from them; 16, 8,
        // 70, 40 are the send button's design bounds.
        const double horizontal = double(form.frameGeometry().width()) / referenceOuter.width();
        const double vertical = double(form.frameGeometry().height()) / referenceOuter.height();
        auto *send = form.component<QPushButton>(u"btnSend"_s);
        QTRY_COMPARE(send->geometry(), QRect(truncated(16, horizontal), truncated(8, vertical),
                                             truncated(70, horizontal), truncated(40, vertical)));
        QCOMPARE(send->font().pointSize(), truncated(12, qMin(horizontal, vertical)));
        // The menu bar's font must stay as it was, so the menu's kind takes no part in the
        // scaling.
        QCOMPARE(form.menuBar()->font(), menuFont);

        // Docked again after the scale: the send panel's area is shared
        // without a gap, the memo stays on the report panel's bottom edge.
        const QRect sendArea = form.component<QFrame>(u"panSend"_s)->contentsRect();
        const QWidget *top = form.component<QWidget>(u"Panel2"_s);
        QCOMPARE(top->geometry(),
                 QRect(sendArea.topLeft(), QSize(sendArea.width(), top->height())));
        QCOMPARE(form.component<QWidget>(u"Panel3"_s)->geometry(),
                 sendArea.adjusted(0, top->height(), 0, 0));
        const QRect queryArea = form.component<QFrame>(u"panQuery"_s)->contentsRect();
        const QWidget *memo = form.component<QWidget>(u"DBMemo3"_s);
        QCOMPARE(memo->geometry().bottomRight(), queryArea.bottomRight());
        QCOMPARE(memo->width(), queryArea.width());

        form.showNormal();
        QTRY_VERIFY(!form.isMaximized());
        // QTRY_COMPARE waits for the window manager's resize to reach the scaler before comparing
        // with the reference.
        QTRY_COMPARE(snapshot(form.inventory()), reference);

        // Full screen drops the frame: still the outer size over the designed one.
        form.showFullScreen();
        QTRY_VERIFY(form.isFullScreen());
        // Full screen has no frame, so outer and inner size coincide and the factors are the
        // widget's size over the designed outer size.
        QTRY_VERIFY(form.frameGeometry().size() == form.size());
        const double wide = double(form.width()) / referenceOuter.width();
        const double high = double(form.height()) / referenceOuter.height();
        QTRY_COMPARE(send->geometry(), QRect(truncated(16, wide), truncated(8, high),
                                             truncated(70, wide), truncated(40, high)));
        form.showNormal();
        QTRY_VERIFY(!form.isFullScreen());
        QTRY_COMPARE(snapshot(form.inventory()), reference);
    }

    void editorAtHalfSize()
    {
        RecordingMessenger messenger;
        ManualClock clock;
        ClientWindows windows(messenger, clock, {.discoveryPort = 0});
        TfrmLang &editor = windows.frmLang();
        // The editor's layout is recorded when it is created, so its reference is the designed
        // size even before it is shown.
        QVERIFY(editor.scaler().isRecorded()); // at creation, before any showing
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QSize referenceOuter = editor.frameGeometry().size();
        const QSize margins = referenceOuter - editor.size();

        // Subtracting the margins makes the outer size, not the inner one, half the reference, so
        // both factors come near 0.5.
        editor.resize(referenceOuter / 2 - margins);
        const double horizontal = double(editor.frameGeometry().width()) / referenceOuter.width();
        const double vertical = double(editor.frameGeometry().height()) / referenceOuter.height();
        // The grid's design bounds are 10, 41, 742, 405, each truncated by its own factor below.
        const StringGrid *grid = editor.StringGrid1();
        QTRY_COMPARE(grid->font().pointSize(), 4); // 9 pt halved: 4.5, truncated
        QCOMPARE(grid->geometry(), QRect(truncated(10, horizontal), truncated(41, vertical),
                                         truncated(742, horizontal), truncated(405, vertical)));

        editor.resize(referenceOuter - margins);
        // Back at the reference outer size both factors are 1, so the grid returns exactly to its
        // design bounds and 9 pt.
        QTRY_COMPARE(grid->geometry(), QRect(10, 41, 742, 405));
        QCOMPARE(grid->font().pointSize(), 9);
    }
};

// QTEST_MAIN, unlike the first file's appless main, since these tests create widgets and need an
// application object.
QTEST_MAIN(TestLayoutScaler)
#include "test_layout_scaler.moc"
