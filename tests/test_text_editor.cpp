// The UI text editor: the rows it shows, Apply, Load and Save as with .lang
// files, and Load Default with its backup, all through the window.
#include "ManualClock.h"
#include "RecordingMessenger.h"
#include "ScriptedFileChooser.h"
#include "SessionProbe.h"
#include "WorkingDirectory.h"
#include "lang/LangFile.h"
#include "ui/ClientWindows.h"
#include "ui/DesignFonts.h"
#include "ui/Mnemonics.h"
#include "ui/StringGrid.h"
#include "ui/TfrmLang.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// German is being edited; the list of keys has a gap after cmd3.
const QByteArray LanguageFile =
    "[Setting]\r\nLanguage=German\r\n"
    "[English]\r\n"
    "Form1_btnSend=Send\r\nForm1_btnExit=Exit\r\nMsg01=No recipients!\r\n"
    "[German]\r\n"
    "Form1_btnSend=Senden\r\nForm1_btnExit=Beenden\r\n"
    "frmLang=UI-Texte bearbeiten\r\nNO=Nr.\r\nbtnSave=Speichern unter\r\n"
    "[Command]\r\n"
    "cmd1=Form1_btnSend\r\ncmd2=Form1_btnExit\r\ncmd3=Msg01\r\n"
    "cmd5=Form1_Label5\r\n";

// Returns the whole file, or an empty array when it cannot be opened, so a missing file simply
// fails a byte comparison instead of stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every test starts from a fresh working directory holding LanguageFile and a copy of DefLang.dat,
// and from fresh windows built over the recording messenger, the manual clock and the scripted
// file chooser; cleanup destroys the windows before the directory they read from.
class TestTextEditor : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WorkingDirectory> m_dir;
    RecordingMessenger m_messenger;
    ManualClock m_clock;
    // Answers each file dialog with `answer` and records every request; init resets it so one
    // test's answer never reaches the next.
    ScriptedFileChooser m_files;
    std::unique_ptr<ClientWindows> m_windows;

    TfrmLang &editor() { return m_windows->frmLang(); }
    // Grid row 0 holds the column titles, so the data rows are 1 up to gridRowCount() - 1.
    StringGrid &grid() { return *editor().StringGrid1(); }
    QPushButton *button(const QString &name) { return editor().component<QPushButton>(name); }
    QString mainCaption(const QString &name)
    {
        return m_windows->Form1.component<QPushButton>(name)->text();
    }
    QString languagePath() const { return m_dir->filePath(LangFile::FileName); }
    // Reads the key from the German section on disk; the "(none)" default tells a key that was
    // never written apart from one written empty, which reads back as an empty text.
    QString stored(const QString &key) const
    {
        return LangFile(languagePath()).readValue(u"German"_s, key, u"(none)"_s);
    }
    // Collects column 3, the German texts, of every data row; with LanguageFile that gives three
    // texts, one per listed key.
    QStringList currentColumn()
    {
        QStringList texts;
        for (int row = 1; row < grid().gridRowCount(); ++row)
            texts.append(grid().cell(3, row));
        return texts;
    }
    // A failed QVERIFY here returns only from this helper, so the calling test carries on with the
    // editor possibly not shown.
    void openEditor()
    {
        editor().show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor()));
    }
    // Edits like a user does, through the cell's line edit, so the grid's own commit path runs;
    // `row` is a grid row, counted from 1 below the title row.
    void typeCurrent(int row, const QString &text)
    {
        // Grid row 1 is model row 0: typeCurrent(1, ...) edits the Form1_btnSend row.
        const QModelIndex cell = grid().model()->index(row - 1, 3);
        grid().setCurrentIndex(cell);
        grid().edit(cell);
        auto *field = qobject_cast<QLineEdit *>(grid().indexWidget(cell));
        QVERIFY(field);
        // Selecting everything and pressing Backspace clears the old text first, so an empty
        // `text` leaves the cell empty instead of keeping it.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

private Q_SLOTS:
    // The font substitutions are installed once, before any window exists, so every window is
    // built with the installed faces.
    void initTestCase() { installDesignFontSubstitutions(); }
    void init()
    {
        m_dir = std::make_unique<WorkingDirectory>();
        m_dir->write(LangFile::FileName, LanguageFile);
        m_dir->copyData(u"DefLang.dat"_s);
        m_messenger.messages.clear();
        m_files = {};
        m_windows = std::make_unique<ClientWindows>(m_messenger, m_clock,
                                                    ClientSession::Options{.discoveryPort = 0});
        // The main window's create step runs before the editor gets the scripted chooser, so the
        // editor is never used on half-built windows.
        m_windows->Form1.FormCreate();
        // Load and Save as ask m_files for a path instead of showing a real dialog.
        editor().setFileChooser(m_files);
    }
    void cleanup()
    {
        // The windows go first, while the files they use still exist.
        m_windows.reset();
        m_dir.reset();
    }

    // cmd1 to cmd3 are listed and cmd4 is missing, so cmd5 is never shown: 4 grid rows, the title
    // row plus three keys. Column 2 shows the English text and column 3 the German one; the column
    // titles come from German keys where present ("NO" gives "Nr.") and otherwise keep their
    // English defaults ("Current").
    void showsTheListedKeysUpToTheFirstGap()
    {
        openEditor();
        QCOMPARE(grid().gridRowCount(), 4);
        QCOMPARE(grid().cell(0, 1), u"1"_s);
        QCOMPARE(grid().cell(1, 1), u"Form1_btnSend"_s);
        QCOMPARE(grid().cell(2, 1), u"Send"_s);
        QCOMPARE(grid().cell(3, 1), u"Senden"_s);
        QCOMPARE(grid().cell(1, 3), u"Msg01"_s);
        QCOMPARE(grid().cell(3, 3), QString()); // no German text yet
        QCOMPARE(editor().windowTitle(), u"UI-Texte bearbeiten"_s);
        QCOMPARE(grid().cell(0, 0), u"Nr."_s);
        QCOMPARE(grid().cell(3, 0), u"Current"_s);
        // Shown with their Alt letters.
        QCOMPARE(Mnemonics::withoutMarker(button(u"btnSave"_s)->text()), u"Speichern unter"_s);
        QCOMPARE(Mnemonics::withoutMarker(button(u"btnLoad"_s)->text()), u"Load"_s);
        // In the first data row only column 3, the current language, accepts edits.
        for (int column = 0; column < 4; ++column) {
            const bool editable = grid().item(0, column)->flags() & Qt::ItemIsEditable;
            QCOMPARE(editable, column == 3);
        }
    }

    // Apply writes every row, not only edited ones: Msg01's empty cell is written as an empty
    // value, and the session's message text and the main window's caption change at once.
    void applyStoresEveryRowAndCloses()
    {
        openEditor();
        typeCurrent(1, u"Los"_s);
        QTest::mouseClick(button(u"btnApply"_s), Qt::LeftButton);
        QVERIFY(editor().isHidden());
        QCOMPARE(stored(u"Form1_btnSend"_s), u"Los"_s);
        QCOMPARE(stored(u"Msg01"_s), QString()); // written empty: the message is now empty
        QCOMPARE(m_windows->session.langText(Messages::Msg01), QString());
        QCOMPARE(mainCaption(u"btnSend"_s), u"Los"_s);
        QCOMPARE(LangFile(languagePath()).readValue(u"Setting"_s, u"Language"_s, {}), u"German"_s);
    }

    // Each line of the loaded file goes, in order, to the next listed key, with a trailing tab
    // dropped. Blank lines are skipped; a line of eight spaces stands for an empty text; keys left
    // without a line keep what they had ("Beenden", or absent as "(none)"); lines beyond the three
    // keys are ignored.
    void loadStoresTheFileAtOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected"); // the three texts in the file afterwards
        // clang-format off
        QTest::newRow("CR LF") << QByteArray("Go\t\r\nQuit\t\r\nNone!\t\r\n") << QStringList{u"Go"_s, u"Quit"_s, u"None!"_s};
        QTest::newRow("bare LF") << QByteArray("Go\nQuit\nNone!\n") << QStringList{u"Go"_s, u"Quit"_s, u"None!"_s};
        QTest::newRow("blank lines dropped") << QByteArray("Go\r\n\r\n\nQuit\r\n") << QStringList{u"Go"_s, u"Quit"_s, u"(none)"_s};
        QTest::newRow("eight blanks: an empty text") << QByteArray("        \r\nQuit\t\r\n") << QStringList{QString(), u"Quit"_s, u"(none)"_s};
        QTest::newRow("fewer lines than keys") << QByteArray("Go\r\n") << QStringList{u"Go"_s, u"Beenden"_s, u"(none)"_s};
        QTest::newRow("more lines than keys") << QByteArray("Go\r\nQuit\r\nNone!\r\nExtra\r\n") << QStringList{u"Go"_s, u"Quit"_s, u"None!"_s};
        // clang-format on
    }
    // Load writes the language file at once, with no Apply needed. The dialog starts in the
    // working directory, filtered to .lang files; the editor stays open, is refilled, and the main
    // window's caption follows the first text.
    void loadStoresTheFileAtOnce()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        m_dir->write(u"texts.lang"_s, content);
        m_files.answer = m_dir->filePath(u"texts.lang"_s);
        openEditor();
        QTest::mouseClick(button(u"btnLoad"_s), Qt::LeftButton);

        QCOMPARE(m_files.requests.size(), 1);
        QCOMPARE(m_files.requests.first().directory, m_dir->path());
        QCOMPARE(m_files.requests.first().filter, u"Lang files (*.lang)"_s);
        QCOMPARE((QStringList{stored(u"Form1_btnSend"_s), stored(u"Form1_btnExit"_s),
                              stored(u"Msg01"_s)}),
                 expected);
        QVERIFY(m_messenger.messages.isEmpty());
        QVERIFY(editor().isVisible());
        QCOMPARE(grid().gridRowCount(), 4); // refilled from the file
        QCOMPARE(mainCaption(u"btnSend"_s), expected.first());
    }

    // An empty answer means the dialog was cancelled and shows nothing; a file that cannot be
    // opened gives exactly one message and leaves the language file as it was.
    void loadFailureSaysSo()
    {
        openEditor();
        m_files.answer.clear(); // cancelled: nothing happens
        QTest::mouseClick(button(u"btnLoad"_s), Qt::LeftButton);
        QVERIFY(m_messenger.messages.isEmpty());

        m_files.answer = m_dir->filePath(u"missing.lang"_s);
        QTest::mouseClick(button(u"btnLoad"_s), Qt::LeftButton);
        QCOMPARE(m_messenger.messages.size(), 1);
        QCOMPARE(m_messenger.messages.last().title, u"Quorvel Client"_s);
        QCOMPARE(m_messenger.lastText(), u"Open Error !"_s);
        QCOMPARE(stored(u"Form1_btnSend"_s), u"Senden"_s);
    }

    // The rows are edited out of order, yet the file follows the grid order. Each text is written
    // with a tab and CR LF, and an empty text becomes eight blanks. The default suffix turns the
    // answer "texts" into texts.lang.
    void saveAsWritesOneLinePerRowAndLoadsBack()
    {
        openEditor();
        typeCurrent(2, QString());
        typeCurrent(3, u"Exit"_s);
        typeCurrent(1, u"Send"_s);
        m_files.answer = m_dir->filePath(u"texts"_s);
        QTest::mouseClick(button(u"btnSave"_s), Qt::LeftButton);
        QCOMPARE(m_files.requests.last().defaultSuffix, u"lang"_s);
        const QByteArray written = fileBytes(m_dir->filePath(u"texts.lang"_s));
        // Row 1 "Send", row 2 empty, row 3 "Exit", in grid order.
        QCOMPARE(written, QByteArray("Send\t\r\n        \r\nExit\t\r\n"));
        QVERIFY(m_messenger.messages.isEmpty());

        // Back in: the tab and the blanks go when the texts pass through the file.
        m_files.answer = m_dir->filePath(u"texts.lang"_s);
        QTest::mouseClick(button(u"btnLoad"_s), Qt::LeftButton);
        // Loading that file back strips the tab and turns the eight blanks into an empty text.
        QCOMPARE(currentColumn(), (QStringList{u"Send"_s, QString(), u"Exit"_s}));
    }

    // The chosen notes.txt receives the grid rows, still unedited (Senden, Beenden, an empty Msg01
    // as eight blanks), while its earlier content turns up as notes.lang. A path whose folder does
    // not exist gives a message naming that exact path.
    void saveAsKeepsAnEarlierFileAndReportsFailure()
    {
        openEditor();
        m_dir->write(u"notes.txt"_s, "earlier");
        m_files.answer = m_dir->filePath(u"notes.txt"_s);
        QTest::mouseClick(button(u"btnSave"_s), Qt::LeftButton);
        QCOMPARE(fileBytes(m_dir->filePath(u"notes.lang"_s)), QByteArray("earlier"));
        QCOMPARE(fileBytes(m_dir->filePath(u"notes.txt"_s)),
                 QByteArray("Senden\t\r\nBeenden\t\r\n        \r\n"));

        m_files.answer = m_dir->filePath(u"no folder/texts.lang"_s);
        QTest::mouseClick(button(u"btnSave"_s), Qt::LeftButton);
        QCOMPARE(m_messenger.lastText(), u"Unable to write to "_s + m_files.answer);
    }

    // Load Default copies DefLang.dat over the language file, keeps the edited file as
    // Language.bak beside it, closes the editor and switches the session to the language the
    // default file names.
    void loadDefaultRestoresTheShippedFile()
    {
        const QByteArray edited = fileBytes(languagePath());
        // Another current directory by now: the backup still goes beside the language file.
        QTemporaryDir elsewhere;
        // The current directory is moved on purpose: the backup must follow the language file's
        // path, not the current directory.
        QDir::setCurrent(elsewhere.path());
        openEditor();
        QTest::mouseClick(button(u"btnLoadDef"_s), Qt::LeftButton);
        QVERIFY(editor().isHidden());
        QCOMPARE(fileBytes(languagePath()), fileBytes(m_dir->filePath(u"DefLang.dat"_s)));
        QCOMPARE(fileBytes(m_dir->filePath(u"Language.bak"_s)), edited);
        QVERIFY(!QFile::exists(elsewhere.filePath(u"Language.bak"_s)));
        QCOMPARE(SessionProbe::state(m_windows->session).CurrentLanguage, u"English"_s);
        QVERIFY(m_windows->Form1.component<QAction>(u"mnuEnglish"_s)->isChecked());
        QVERIFY(!m_windows->Form1.component<QAction>(u"mnuGerman"_s)->isChecked());
        QCOMPARE(mainCaption(u"btnSend"_s), u"Send"_s);
        // The "from" word keeps its German text from before; only the next language selection
        // replaces it.
        QCOMPARE(SessionProbe::state(m_windows->session).FromWord,
                 u"von"_s); // until the next selection

        // A second time: the first backup stays as it was.
        m_dir->write(LangFile::FileName, "[Setting]\r\nLanguage=Italian\r\n");
        m_dir->write(u"DefLang.dat"_s, "[Setting]\r\nLanguage=Italian\r\n");
        openEditor();
        QTest::mouseClick(button(u"btnLoadDef"_s), Qt::LeftButton);
        QCOMPARE(fileBytes(m_dir->filePath(u"Language.bak"_s)), edited);
        QVERIFY(m_windows->Form1.component<QAction>(u"mnuItalian"_s)->isChecked());
        QVERIFY(!m_windows->Form1.component<QAction>(u"mnuEnglish"_s)->isChecked());
        QVERIFY(m_messenger.messages.isEmpty());
    }

    // Without DefLang.dat nothing is touched: one message, the language file unchanged byte for
    // byte, no backup, and the editor still open.
    void loadDefaultWithoutDefaultFileChangesNothing()
    {
        QVERIFY(QFile::remove(m_dir->filePath(u"DefLang.dat"_s)));
        openEditor();
        QTest::mouseClick(button(u"btnLoadDef"_s), Qt::LeftButton);
        QCOMPARE(m_messenger.lastText(),
                 u"DefLang.dat cannot be read: the language file was not changed."_s);
        QCOMPARE(m_messenger.messages.last().title, u"Quorvel Client"_s);
        QCOMPARE(fileBytes(languagePath()), LanguageFile);
        QVERIFY(!QFile::exists(m_dir->filePath(u"Language.bak"_s)));
        QVERIFY(editor().isVisible());
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestTextEditor)
#include "test_text_editor.moc"
