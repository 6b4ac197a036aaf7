/*
 * Runs the client's main window. The constructor builds the designed controls, resolves the ones
 * it keeps, creates the status, report and send panels, and then wires the menus, the session
 * signals and the keyboard. FormCreate starts the session and applies the stored language, and
 * FormShow then signs on and loads the compose lists. A language change comes back through the
 * LanguageView overrides, which re-caption and re-name the controls. Closing asks the session
 * first; while the session refuses, the Exit button is disabled and the TMClose timer keeps
 * retrying the close.
 */
#include "ui/TForm1.h"

#include "base/Version.h"
#include "lang/Languages.h"
#include "session/ClientSession.h"
#include "ui/CaptionWalk.h"
#include "ui/DataGrid.h"
#include "ui/FocusChain.h"
#include "ui/MenuBarKeys.h"
#include "ui/Mnemonics.h"
#include "ui/StatusPanelBar.h"
#include "ui/TAboutBox.h"
#include "ui/TfrmLang.h"
#include "ui/WindowDesigns.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

TForm1::TForm1(ClientSession &session, const Clock &clock, const SessionOptions &timings,
               QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_closeWaitInterval(timings.closeWaitInterval)
    , m_layout(*this, *this, ExcludedKinds)
    , m_registration(session)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Quorvel Client Version %1"_s.arg(Version::Text));
    // A single fixed border with minimize and maximize boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // The designed controls go into this client area, not into the main window itself.
    auto *clientArea = new QWidget(this);
    setCentralWidget(clientArea);
    buildComponents(*this, *clientArea, WindowDesigns::Form1());
    m_ui = resolveComponents();
    m_layout.fixDesignedSize();

    // The panels need the resolved components, so they are built after resolveComponents; the
    // report panel gets m_dialogs as its file chooser.
    m_status = std::make_unique<StatusPanels>(m_session, *this, clock, timings.noticeInterval);
    m_report = std::make_unique<ReportPanel>(m_session, *this, clock, m_dialogs);
    m_send = std::make_unique<SendPanel>(m_session, *this, m_registration);
    // Through the session, which keeps the panel's colour state.
    connect(m_report.get(), &ReportPanel::exportNotice, &m_session,
            &ClientSession::showStatusNotice);
    // setUpKeyboard must come after the panels exist, because nameControls calls into the send and
    // report panels.
    connectMenus();
    connectSession();
    setUpKeyboard();
}

// The panels go first, while the widgets they show are still there.
TForm1::~TForm1() = default;

TForm1::Components TForm1::resolveComponents() const
{
    return {
        require<QPushButton>(u"btnSend"_s),
        require<QPushButton>(u"btnExit"_s),
        require<StatusPanelBar>(u"StatusBar1"_s),
        require<QTimer>(u"TMClose"_s),
        require<QAction>(u"Query1"_s),
        require<QWidget>(u"panQuery"_s),
        require<QWidget>(u"panSend"_s),
        require<QPushButton>(u"btnQuery"_s),
    };
}

void TForm1::connectSession()
{
    connect(&m_session, &ClientSession::closeGranted, this, &QWidget::close);
    // Every request ends the status bar's page-sent confirmation; only a report query also tells
    // the report panel.
    connect(&m_session, &ClientSession::requestStarted, this, [this](RequestKind kind) {
        m_status->requestStarted();
        if (kind == RequestKind::ReportQuery)
            m_report->queryStarted();
    });
}

void TForm1::connectMenus()
{
    // Each menu action is looked up by object name and connected to the given member handler.
    const auto bind = [this](const QString &item, void (TForm1::*handler)()) {
        connect(require<QAction>(item), &QAction::triggered, this, handler);
    };
    bind(u"mnuEnglish"_s, &TForm1::mnuEnglishClick);
    bind(u"mnuGerman"_s, &TForm1::mnuGermanClick);
    bind(u"mnuDutch"_s, &TForm1::mnuDutchClick);
    bind(u"mnuItalian"_s, &TForm1::mnuItalianClick);
    bind(u"About1"_s, &TForm1::About1Click);
    bind(u"EditLanguageFile1"_s, &TForm1::EditLanguageFile1Click);
    bind(u"SettSetting1"_s, &TForm1::SettSetting1Click);
    bind(u"Query1"_s, &TForm1::Query1Click);
    bind(u"Quorvel1"_s, &TForm1::Quorvel1Click);
    connect(m_ui.TMClose, &QTimer::timeout, this, &TForm1::TMCloseTimer);
    connect(m_ui.btnExit, &QPushButton::clicked, this, &TForm1::btnExitClick);
}

void TForm1::setUpKeyboard()
{
    MenuBarKeys::install(*this, *menuBar());
    const auto shortcut = [this](QKeyCombination keys, void (TForm1::*handler)()) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, handler);
    };
    // Both the main Return key and the keypad Enter key send.
    shortcut(Qt::CTRL | Qt::Key_Return, &TForm1::sendShortcut);
    shortcut(Qt::CTRL | Qt::Key_Enter, &TForm1::sendShortcut);
    shortcut(QKeyCombination(Qt::Key_F5), &TForm1::queryShortcut);
    shortcut(Qt::CTRL | Qt::Key_Q, &TForm1::exitShortcut);
    require<QAction>(u"About1"_s)->setShortcut(QKeySequence(Qt::Key_F1));

    // A page carries no tab character: Tab moves on, as Shift+Tab does.
    require<QPlainTextEdit>(u"memMsg"_s)->setTabChangesFocus(true);
    require<QPlainTextEdit>(u"DBMemo3"_s)->setTabChangesFocus(true);
    // The one-pixel field that takes the focus away from a finished entry is
    // no stop of its own, nor a control a screen reader offers.
    require<QLineEdit>(u"edtNull"_s)->setFocusPolicy(Qt::NoFocus);
    // Only the panel in front takes part in Tab and is read out.
    m_ui.panQuery->hide();
    setVisualTabOrder();
    labelFields();
    nameControls();
    Mnemonics::applyToMenuBar(*menuBar());
}

void TForm1::setVisualTabOrder()
{
    // The chain lists the controls of both panels in their on-screen order; hidden controls are
    // skipped by Tab.
    QList<QWidget *> chain;
    for (const QString &name :
         {u"btnSend"_s, u"btnExit"_s, u"cboRecpt"_s, u"cboGroupList"_s, u"chkGroupAll"_s,
          u"Button1"_s, u"Button2"_s, u"lstRecpt"_s, u"edtSender"_s, u"cboPreMsg"_s, u"Button3"_s,
          u"memMsg"_s, u"StartDatePicker"_s, u"EndDatePicker"_s, u"btnQuery"_s, u"btnExport"_s,
          u"DBGrid3"_s, u"DBMemo3"_s})
        chain.append(require<QWidget>(name));
    setFocusChain(chain);
}

void TForm1::labelFields()
{
    // Each label becomes the buddy of its field, so the label's mnemonic moves the focus to that
    // field.
    const std::pair<QString, QString> buddies[] = {
        {u"Label5"_s, u"cboRecpt"_s},        {u"Label6"_s, u"cboGroupList"_s},
        {u"Label1"_s, u"edtSender"_s},       {u"Label2"_s, u"cboPreMsg"_s},
        {u"Label8"_s, u"StartDatePicker"_s}, {u"Label9"_s, u"EndDatePicker"_s},
        {u"Label4"_s, u"DBMemo3"_s}};
    for (const auto &[label, field] : buddies)
        require<QLabel>(label)->setBuddy(require<QWidget>(field));
}

void TForm1::nameControls()
{
    // Mnemonic markers are stripped so they are not part of the names that screen readers speak.
    const auto title = [this](const QString &group) {
        return Mnemonics::withoutMarker(require<QGroupBox>(group)->title());
    };
    // Each box by its own title (a box inside another was read with the outer one's).
    for (const QString &group : {u"GroupBox1"_s, u"GroupBox2"_s, u"GroupBox3"_s, u"GroupBox4"_s})
        require<QGroupBox>(group)->setAccessibleName(title(group));
    require<QWidget>(u"memMsg"_s)->setAccessibleName(title(u"GroupBox2"_s));
    require<QWidget>(u"lstRecpt"_s)->setAccessibleName(title(u"GroupBox4"_s));
    require<QWidget>(u"DBGrid3"_s)
        ->setAccessibleName(Mnemonics::withoutMarker(m_ui.Query1->text()));
    // The field typed into inside the person list is read with the list's caption.
    if (QLineEdit *typed = require<QComboBox>(u"cboRecpt"_s)->lineEdit())
        typed->setAccessibleName(Mnemonics::withoutMarker(require<QLabel>(u"Label5"_s)->text()));
    // Because applyCaptions calls this again, the accessible names follow the captions of each
    // newly selected language.
    m_send->nameCounter();
    m_report->nameTitles();
}

void TForm1::bringToFront(QWidget *panel)
{
    // Only two panels exist: any panel other than panQuery brings panSend to the front and hides
    // panQuery.
    QWidget *other = panel == m_ui.panQuery ? m_ui.panSend : m_ui.panQuery;
    panel->show();
    panel->raise();
    other->hide();
    // This flag decides which of the Ctrl+Return and F5 shortcuts is active.
    m_reportInFront = panel == m_ui.panQuery;
}

void TForm1::sendShortcut()
{
    // click() takes the same path as a mouse press on the button.
    if (!m_reportInFront && m_ui.btnSend->isEnabled())
        m_ui.btnSend->click();
}

void TForm1::queryShortcut()
{
    if (m_reportInFront && m_ui.btnQuery->isEnabled())
        m_ui.btnQuery->click();
}

void TForm1::exitShortcut()
{
    // As the Exit button: not again while the close is waiting for the server.
    if (m_ui.btnExit->isEnabled())
        btnExitClick();
}

void TForm1::setLanguageWindows(std::function<TAboutBox &()> about,
                                std::function<TfrmLang &()> editor)
{
    m_about = std::move(about);
    m_editor = std::move(editor);
}

bool TForm1::FormCreate()
{
    // If the session cannot start in the working directory, the method returns false before the
    // report, the layout or the language is touched.
    if (!m_session.start(QDir::currentPath()))
        return false;
    m_report->showReport();
    // Recording happens before the stored language is selected, since that selection may place and
    // settle the layout through the LanguageView overrides.
    m_layout.record();
    selectStoredLanguage();
    return true;
}

void TForm1::selectStoredLanguage()
{
    // Only the exact name selects; any other leaves the designed captions,
    // while messages still come from the section it names.
    if (const Language *language = m_session.startupLanguage()) {
        checkLanguage(language->name.toString());
        selectLanguage(*language);
    }
}

void TForm1::selectLanguage(const Language &language)
{
    // Until captions are available, language selections from the menu do nothing.
    if (!m_session.hasCaptions())
        return;
    m_session.selectLanguage(language, *this);
}

void TForm1::mnuEnglishClick()
{
    selectLanguage(*Languages::find(u"English"));
}

void TForm1::mnuGermanClick()
{
    selectLanguage(*Languages::find(u"German"));
}

void TForm1::mnuDutchClick()
{
    selectLanguage(*Languages::find(u"Dutch"));
}

void TForm1::mnuItalianClick()
{
    selectLanguage(*Languages::find(u"Italian"));
}

void TForm1::checkLanguage(const QString &language)
{
    // The checked item first: its group then unchecks the others.
    require<QAction>(u"mnu"_s + language)->setChecked(true);
    // Menu action names are "mnu" followed by the language name, for example mnuGerman.
    for (const Language &other : Languages::all()) {
        if (other.name != language)
            require<QAction>(u"mnu"_s + other.name)->setChecked(false);
    }
}

void TForm1::applyCaptions(const QString &language)
{
    // The captions come first, because the steps after them (mnemonics, accessible names, link
    // state text, report count) read the new text.
    ApplyCaptions(inventory(), objectName(), m_session, language);
    m_send->keepCount();
    Mnemonics::applyToMenuBar(*menuBar());
    nameControls();
    speakLanguage(language);
    m_status->showLinkStateAgain();
    m_report->showCount();
}

void TForm1::speakLanguage(const QString &language)
{
    const Language *selected = Languages::find(language);
    // For a language missing from Languages, the Qt translations and the report locale are left as
    // they were.
    if (!selected)
        return;
    m_qtTranslations.select(*selected);
    m_report->followLocale(QtTranslations::localeFor(*selected));
}

void TForm1::setMainTitle(const QString &title)
{
    setWindowTitle(title);
}

void TForm1::About1Click()
{
    if (m_about)
        m_about().exec();
}

void TForm1::EditLanguageFile1Click()
{
    if (m_editor)
        m_editor().exec();
}

void TForm1::FormShow()
{
    // Nothing happens if the session never started, for example when FormCreate returned false.
    if (!m_session.isStarted())
        return;
    m_session.signOn();
    LoadComposeLists();
    // Clears the minimized and maximized states so the window opens at its normal size.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    m_session.resumeWorker();
}

void TForm1::Query1Click()
{
    // The report's date range is reset relative to now each time the report panel is opened.
    m_report->rangeFromNow();
    bringToFront(m_ui.panQuery);
}

void TForm1::Quorvel1Click()
{
    bringToFront(m_ui.panSend);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The layout is rescaled on every resize, including the ones the program makes itself.
    FormResize();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

bool TForm1::FormCloseQuery()
{
    // If the session allows it, the window closes at once. Otherwise Exit is disabled, which also
    // blocks Ctrl+Q, and TMClose starts polling.
    if (m_session.mayClose())
        return true;
    m_ui.btnExit->setEnabled(false);
    m_ui.TMClose->start(m_closeWaitInterval);
    return false;
}

void TForm1::FormClose()
{
    // Stopping the timer keeps a pending tick from calling close again after the window has
    // closed.
    m_ui.TMClose->stop();
    m_session.closeDown();
}

void TForm1::btnExitClick()
{
    close();
}

void TForm1::TMCloseTimer()
{
    // When the wait is over, close() runs closeEvent again, and FormCloseQuery asks mayClose once
    // more; the session's closeGranted signal can also end the wait.
    if (m_session.closeWaitTick())
        close();
}
