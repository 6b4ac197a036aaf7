// Every caption of every window fits its control in each of the four
// languages, measured with the installed faces that stand in for the
// designed ones: a translation that runs out of its control fails here.
#include "ManualClock.h"
#include "RecordingMessenger.h"
#include "SessionProbe.h"
#include "WorkingDirectory.h"
#include "lang/LangFile.h"
#include "ui/CaptionWalk.h"
#include "ui/ClientWindows.h"
#include "ui/DataGrid.h"
#include "ui/DesignFonts.h"
#include "ui/StatusPanelBar.h"
#include "ui/StringGrid.h"
#include "ui/TAboutBox.h"
#include "ui/TfmRegSer.h"
#include "ui/TfrmLang.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Room a push button's bevel takes on either side of its caption.
constexpr int ButtonMargin = 3;
// A group box caption starts 8 pixels in, with 2 pixels of padding around it.
constexpr int GroupCaptionRoom = 8 + 2 * 2 + 8;

// Rounds the fractional advance up, so a caption half a pixel too wide still counts as
// overflowing. Every '&' is removed first because a mnemonic marker is not drawn.
int textWidth(const QFont &font, const QString &text)
{
    QString shown = text;
    shown.remove(u'&');
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(shown)));
}

// What does not fit in one component, or nothing.
QStringList overflowsOf(const Component &component)
{
    // One line per overflow; an empty list means the component fits.
    QStringList problems;
    QWidget *widget = qobject_cast<QWidget *>(component.object.data());
    // Non-widgets, such as menu actions, have no size to measure, and hidden widgets are not on
    // screen, so both are skipped.
    if (!widget || widget->isHidden())
        return problems;
    // Adds a line only when needed exceeds available, as name "text": needed > available; a
    // 52-pixel caption in a 48-pixel button gives btnSend "Senden": 52 > 48.
    const auto report = [&](const QString &text, int needed, int available) {
        if (needed > available)
            problems.append(
                u"%1 \"%2\": %3 > %4"_s.arg(component.name, text).arg(needed).arg(available));
    };
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // First check: the text against the label's own width.
        report(label->text(), textWidth(label->font(), label->text()), label->width());
        // A label fits its caption by growing: it must stay inside its parent
        // and clear of the controls beside it.
        const QRect bounds = label->geometry();
        // right() is inclusive, so right() + 1 is the label's far edge. A label at x 10, width 90
        // has right() 99 and needs 100, which passes in a parent 100 wide and fails in one 99
        // wide.
        report(label->text(), bounds.right() + 1, label->parentWidget()->width());
        // Every visible sibling under the same parent is tested for overlap with the label's
        // rectangle; hidden siblings may overlap freely.
        for (QObject *child : label->parentWidget()->children()) {
            auto *sibling = qobject_cast<QWidget *>(child);
            if (sibling && sibling != label && !sibling->isHidden() &&
                bounds.intersects(sibling->geometry()))
                problems.append(component.name + u" runs into "_s + sibling->objectName());
        }
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        // The running style is asked for the contents rectangle of this check box with this text,
        // so the room left beside the indicator comes from the style, not a fixed number.
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        const QRect text =
            check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        report(check->text(), textWidth(check->font(), check->text()), text.width());
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // A 40-pixel caption needs 46 pixels of button width with the bevel room on both sides.
        report(button->text(), textWidth(button->font(), button->text()) + 2 * ButtonMargin,
               button->width());
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        report(group->title(), textWidth(group->font(), group->title()) + GroupCaptionRoom,
               group->width());
    } else if (auto *grid = qobject_cast<DataGrid *>(widget)) {
        // Each column title is measured in that column's own title font against the header
        // section's current size.
        for (int k = 0; k < grid->columnCount(); ++k) {
            const QFont font = grid->column(k).titleFont;
            report(grid->columnTitle(k), textWidth(font, grid->columnTitle(k)),
                   grid->horizontalHeader()->sectionSize(k));
        }
    } else if (auto *texts = qobject_cast<StringGrid *>(widget)) {
        // Row 0 of a StringGrid holds the titles; each is measured in the header's font against
        // its column width.
        for (int column = 0; column < texts->columnCount(); ++column)
            report(texts->cell(column, 0),
                   textWidth(texts->horizontalHeader()->font(), texts->cell(column, 0)),
                   texts->columnWidth(column));
    }
    return problems;
}

} // namespace

class TestCaptionFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once, before any window is built, so every measurement in every row uses the same
    // faces.
    void initTestCase() { installDesignFontSubstitutions(); }

    // One row per language menu item; each item's name is "mnu" followed by the language it
    // selects, which the test checks.
    void everyCaptionFits_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item : {"mnuEnglish", "mnuGerman", "mnuDutch", "mnuItalian"})
            QTest::newRow(item) << QString::fromLatin1(item);
    }
    void everyCaptionFits()
    {
        QFETCH(QString, item);
        // Each row gets its own directory holding a copy of the language file, and fresh windows,
        // so no language carries over from an earlier row.
        WorkingDirectory directory;
        directory.copyData(LangFile::FileName);
        RecordingMessenger messenger;
        ManualClock clock;
        ClientWindows windows(messenger, clock, {.discoveryPort = 0});
        windows.Form1.FormCreate();
        // Switches language the way the operator does; afterwards the session's CurrentLanguage
        // must be the item name without "mnu".
        windows.Form1.component<QAction>(item)->trigger();
        const QString language = SessionProbe::state(windows.session).CurrentLanguage;
        QCOMPARE(u"mnu"_s + language, item);
        // The windows as the operator sees them in this language.
        windows.AboutBox().show();
        // fmRegSer is not shown here, so its captions are applied through the session for this
        // language before it is measured.
        ApplyCaptions(windows.fmRegSer().inventory(), windows.fmRegSer().objectName(),
                      windows.session, language);
        windows.frmLang().show();
        // Cell (3, 0) of the language window must hold the file's "Current" text for this
        // language, so the grid is known to be filled in the chosen language before it is
        // measured.
        QCOMPARE(
            windows.frmLang().StringGrid1()->cell(3, 0),
            LangFile(directory.filePath(LangFile::FileName)).readValue(language, u"Current"_s, {}));

        // Every overflow of every window is collected first, so a failure lists all of them
        // instead of stopping at the first.
        QStringList problems;
        const DesignedWindow *designed[] = {&windows.Form1, &windows.AboutBox(),
                                            &windows.fmRegSer(), &windows.frmLang()};
        for (const DesignedWindow *window : designed) {
            for (const Component &component : window->inventory().components())
                problems += overflowsOf(component);
        }
        // The link state panel shows each of its texts whole.
        StatusPanelBar *bar = windows.Form1.StatusBar1();
        // The room a text may take is the panel's rectangle less 2 pixels.
        const int room = bar->panelRect(TForm1::LinkStatePanel).width() - 2;
        // Each of these texts can stand in the link state panel; each is looked up in the current
        // language and must fit in that room.
        for (const Message &state : {Messages::Msg29, Messages::Msg30, Messages::Msg31,
                                     Messages::Msg32, Messages::Msg45}) {
            const QString text = windows.session.langText(state);
            if (textWidth(bar->font(), text) > room)
                problems.append(u"link state \"%1\": %2 > %3"_s.arg(text)
                                    .arg(textWidth(bar->font(), text))
                                    .arg(room));
        }
        // The failure message lists every overflow, one per line.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_s)));
        // No warning may have been shown while switching languages or showing the windows.
        QVERIFY(messenger.messages.isEmpty());
    }
};

QTEST_MAIN(TestCaptionFit)
#include "test_caption_fit.moc"
