/*
 * Shows the UI texts of the current language in a grid beside their keys and English texts, and
 * lets the operator edit the last column. The rows make a round trip through the UiTextEditor that
 * the session builds for the main window. FillTextGrid reads rows and captions from it, and
 * StoreTextGrid writes the grid back, refills it and re-captions the main window. Load merges a
 * .lang file into the grid and stores it at once, Save as writes the edited column to a file, and
 * Load Default restores the default language file. Fill, store, load and save each do nothing
 * while the session has no captions.
 */
#include "ui/TfrmLang.h"

#include "base/Messenger.h"
#include "lang/LangFile.h"
#include "lang/LanguageView.h"
#include "lang/UiTextEditor.h"
#include "session/ClientSession.h"
#include "ui/FocusChain.h"
#include "ui/Mnemonics.h"
#include "ui/StringGrid.h"
#include "ui/WindowDesigns.h"

#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

// Row 0 holds the headers, so data row r sits at grid row r, and column 0 numbers it from 1.
enum Column { NumberColumn = 0, KeyColumn = 1, EnglishColumn = 2, CurrentColumn = 3 };

} // namespace

TfrmLang::TfrmLang(ClientSession &session, LanguageView &mainWindow, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_mainWindow(mainWindow)
    , m_scaler(*this, inventory(), ExcludedKinds)
    , m_dialogs(this)
    , m_files(&m_dialogs)
{
    setObjectName(u"frmLang"_s);
    setWindowTitle(u"UI Text Edit"_s);
    // An ordinary resizable frame; Qt centres a dialog over its parent when shown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    buildComponents(*this, *this, WindowDesigns::frmLang());
    resize(WindowDesigns::frmLangClientSize);
    m_ui = {require<StringGrid>(u"StringGrid1"_s), require<QPushButton>(u"btnLoad"_s),
            require<QPushButton>(u"btnApply"_s), require<QPushButton>(u"btnSave"_s),
            require<QPushButton>(u"btnLoadDef"_s)};
    // Tab as they stand: the buttons above, then the grid.
    setFocusChain({m_ui.btnLoad, m_ui.btnLoadDef, m_ui.btnApply, m_ui.btnSave, m_ui.StringGrid1});
    Mnemonics::applyToWindow({}, {m_ui.btnLoad, m_ui.btnLoadDef, m_ui.btnApply, m_ui.btnSave});
    // Until FillTextGrid sets a translated caption, the grid is named by the English title.
    m_ui.StringGrid1->setAccessibleName(windowTitle());
    connect(m_ui.btnLoad, &QPushButton::clicked, this, &TfrmLang::btnLoadClick);
    connect(m_ui.btnApply, &QPushButton::clicked, this, &TfrmLang::btnApplyClick);
    connect(m_ui.btnSave, &QPushButton::clicked, this, &TfrmLang::btnSaveClick);
    connect(m_ui.btnLoadDef, &QPushButton::clicked, this, &TfrmLang::btnLoadDefClick);
    // The layout is recorded only now, after the components are built and sized to the design's
    // client size, so later resizes scale from that size.
    FormCreate();
}

TfrmLang::~TfrmLang() = default;

StringGrid *TfrmLang::StringGrid1() const
{
    return m_ui.StringGrid1;
}

void TfrmLang::FormCreate()
{
    m_scaler.RecordLayout();
}

void TfrmLang::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for refill the grid; restoring a minimised window therefore
    // keeps any unapplied edits.
    if (!event->spontaneous())
        FormShow();
}

void TfrmLang::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_scaler.ScaleLayout();
}

bool TfrmLang::isReady() const
{
    return m_session.hasCaptions();
}

UiTextEditor TfrmLang::editor() const
{
    return m_session.textEditor(m_mainWindow);
}

void TfrmLang::FormShow()
{
    if (!isReady())
        return;
    setWindowTitle(m_session.langText({u"frmLang", u"UI Text Edit"}));
    FillTextGrid(m_session.currentLanguage());
}

void TfrmLang::FillTextGrid(const QString &language)
{
    if (!isReady())
        return;
    const UiTextEditor textEditor = editor();
    const EditorTexts texts = textEditor.texts(language);
    setWindowTitle(texts.caption);
    // Row 0 gets one header per column, as many as the editor supplies.
    for (int column = 0; column < int(texts.headers.size()); ++column)
        m_ui.StringGrid1->setCell(column, 0, texts.headers.at(std::size_t(column)));
    m_ui.btnLoad->setText(texts.load);
    m_ui.btnApply->setText(texts.apply);
    m_ui.btnSave->setText(texts.save);
    m_ui.btnLoadDef->setText(texts.loadDefault);
    // Applied again because the new button texts have replaced the ones that carried Alt letters.
    Mnemonics::applyToWindow({}, {m_ui.btnLoad, m_ui.btnLoadDef, m_ui.btnApply, m_ui.btnSave});
    // The table is read out by the window's title.
    m_ui.StringGrid1->setAccessibleName(texts.caption);
    showRows(textEditor.rows(language));
    update();
}

void TfrmLang::StoreTextGrid(const QString &language)
{
    if (!isReady())
        return;
    // Stores first, then refills from the editor so the grid shows what was written. The main
    // window is then re-captioned in the session's current language, which need not be the
    // language just stored.
    editor().store(language, gridRows());
    FillTextGrid(language);
    m_mainWindow.applyCaptions(m_session.currentLanguage());
}

void TfrmLang::btnApplyClick()
{
    // A store that throws reports the error and keeps the dialog open with the edits; any other
    // outcome closes it.
    try {
        StoreTextGrid(m_session.currentLanguage());
    } catch (const LangFileError &error) {
        m_session.showError(error.text());
        return;
    }
    close();
}

void TfrmLang::btnLoadClick()
{
    if (!isReady())
        return;
    const QString path =
        m_files->openFileName(m_session.workingDirectory(), UiTextEditor::LangFilter);
    if (path.isEmpty())
        return;
    // If readLangFile gives no texts and throws nothing, this is handled like a failed store
    // below: the warning appears and the grid stays as it was.
    std::optional<QStringList> texts;
    try {
        texts = UiTextEditor::readLangFile(path);
    } catch (const LangFileError &error) {
        m_session.showError(error.text());
        return;
    }
    bool stored = false;
    if (texts) {
        // The loaded texts go into the grid before storing, so the store writes them; if the store
        // throws, the grid still shows them.
        showRows(UiTextEditor::withLoadedTexts(gridRows(), *texts));
        try {
            StoreTextGrid(m_session.currentLanguage());
            stored = true;
        } catch (const LangFileError &) {
            // Reported below as the Load's own failure; what was written stays.
        }
    }
    if (!stored) {
        // Titled with the application's own name, whatever the language.
        m_session.messenger().showWarning(Messages::ProductTitle.defaultString(),
                                          m_session.langText(Messages::Msg62));
    }
}

void TfrmLang::btnSaveClick()
{
    if (!isReady())
        return;
    const QString chosen = m_files->saveFileName(
        m_session.workingDirectory(), UiTextEditor::LangFilter, UiTextEditor::LangSuffix);
    if (chosen.isEmpty())
        return;
    try {
        // The grid's edited texts are written, not the stored language file, so edits not yet
        // applied are saved as well.
        editor().saveLangFile(UiTextEditor::withLangSuffix(chosen), currentTexts());
    } catch (const LangFileError &error) {
        m_session.showError(error.text());
    }
}

void TfrmLang::btnLoadDefClick()
{
    if (!isReady())
        return;
    try {
        // False with no exception means nothing was restored: a message is shown and the dialog
        // stays open.
        if (!editor().loadDefault()) {
            m_session.showMessage(Messages::Msg27);
            return;
        }
    } catch (const LangFileError &error) {
        m_session.showError(error.text());
        return;
    }
    close();
}

QList<TextRow> TfrmLang::gridRows() const
{
    QList<TextRow> rows;
    const StringGrid &grid = *m_ui.StringGrid1;
    // Starts at 1 to skip the header row; the number column is dropped.
    for (int row = 1; row < grid.gridRowCount(); ++row)
        rows.append({grid.cell(KeyColumn, row), grid.cell(EnglishColumn, row),
                     grid.cell(CurrentColumn, row)});
    return rows;
}

void TfrmLang::showRows(const QList<TextRow> &rows)
{
    StringGrid &grid = *m_ui.StringGrid1;
    // One extra row for the headers. E.g. 30 rows make a 31-row grid, shrinking one that had 50,
    // so no stale rows remain below.
    grid.setGridRowCount(int(rows.size()) + 1);
    for (int row = 1; row <= rows.size(); ++row) {
        const TextRow &text = rows.at(row - 1);
        // Numbers come from the position in the list, never from the rows themselves.
        grid.setCell(NumberColumn, row, QString::number(row));
        grid.setCell(KeyColumn, row, text.key);
        grid.setCell(EnglishColumn, row, text.english);
        grid.setCell(CurrentColumn, row, text.current);
    }
}

QStringList TfrmLang::currentTexts() const
{
    QStringList texts;
    // Only the last column is kept, one text per grid row in row order, with no keys or English
    // texts.
    for (const TextRow &row : gridRows())
        texts.append(row.current);
    return texts;
}
