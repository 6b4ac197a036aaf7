#pragma once

#include "lang/LanguageView.h"
#include "ui/DesignedWindow.h"
#include "ui/DialogFileChooser.h"
#include "ui/MainWindowLayout.h"
#include "ui/QtTranslations.h"
#include "ui/RegistrationRelay.h"
#include "ui/ReportPanel.h"
#include "ui/SendPanel.h"
#include "ui/StatusPanels.h"

#include <QColor>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class ClientSession;
class Clock;
class FileChooser;
class QAction;
class QPushButton;
class QTimer;
class StatusPanelBar;
class TAboutBox;
class TfmRegSer;
class TfrmLang;
struct Language;

// The main window: its menus, the send and report panels it brings to the
// front, its captions and its closing. The panels and the status bar are
// classes of their own; the handlers below hand each event to them.
class TForm1 final : public QMainWindow, public DesignedWindow, public LanguageView {
    Q_OBJECT

public:
    static constexpr int StatusMessagePanel = StatusPanels::MessagePanel;
    static constexpr int LinkStatePanel = StatusPanels::LinkStatePanel;
    static constexpr int ClockPanel = StatusPanels::ClockPanel;
    // The main window's excluded kinds for the layout scaler.
    static inline const QStringList ExcludedKinds{
        QStringLiteral("TMainMenu"),      QStringLiteral("TSaveDialog"),
        QStringLiteral("TADOConnection"), QStringLiteral("TOpenDialog"),
        QStringLiteral("TImageList"),     QStringLiteral("TTimer")};

    // The status notice and the close wait take their intervals from `timings`.
    TForm1(ClientSession &session, const Clock &clock, const SessionOptions &timings = {},
           QWidget *parent = nullptr);
    ~TForm1() override;
    Q_DISABLE_COPY_MOVE(TForm1)

    ClientSession &session() { return m_session; }

    // The registration window, whose fields the sign-on fills and the
    // registration stores. The function gives it, built the first time it is
    // asked; a window built late is given what the sign-on brought so far.
    void setRegistrationWindow(std::function<TfmRegSer &()> window)
    {
        m_registration.setWindow(std::move(window));
    }
    void registrationWindowBuilt(TfmRegSer &window) { m_registration.windowBuilt(window); }
    // The About window and the UI text editor, opened from the menu; each
    // function gives its window, built the first time it is asked.
    void setLanguageWindows(std::function<TAboutBox &()> about, std::function<TfrmLang &()> editor);
    // Where Export… asks for its file; the real dialog unless a test answers.
    void setFileChooser(FileChooser &chooser) { m_report->setFileChooser(chooser); }

    // False when the client cannot run here (the operator has been told why).
    bool FormCreate();
    void FormShow();
    void SettSetting1Click() { m_registration.openWindow(); }
    void Query1Click();
    void Quorvel1Click();
    void btnQueryClick() { m_report->query(); }
    void btnExportClick() { m_report->exportReport(); }
    void DBGrid3TitleClick(int column) { m_report->sortByColumn(column); }
    // The text a report cell shows.
    QString DBGrid3DrawColumnCell(int column, const QString &text) const
    {
        return ReportPanel::cellText(column, text);
    }
    void LoadComposeLists() { m_send->loadComposeLists(); }
    void btnExitClick();
    void TMCloseTimer();
    void Timer1Timer() { m_status->noticeExpired(); }
    void FormResize() { m_layout.rescale(); }

    // Keyboard shortcuts beside the buttons and the menu: Ctrl+Return sends
    // from the send panel, F5 queries on the report panel, Ctrl+Q is Exit.
    void sendShortcut();
    void queryShortcut();
    void exitShortcut();
    // Whether the report panel is the one in front.
    bool reportInFront() const { return m_reportInFront; }

    // Language selection: the four menu items, and the About window.
    void mnuEnglishClick();
    void mnuGermanClick();
    void mnuDutchClick();
    void mnuItalianClick();
    void About1Click();
    void EditLanguageFile1Click();

    // What a language selection does to this window.
    void checkLanguage(const QString &language) override;
    void applyCaptions(const QString &language) override;
    void setMainTitle(const QString &title) override;
    void applyPlacements(const QList<Placement> &placements) override
    {
        m_layout.place(placements);
    }
    void settleLayout() override { m_layout.settle(); }

    const LayoutScaler &scaler() const { return m_layout.scaler(); }

    // The send panel: picking recipients, groups and canned messages, the
    // two lists' DEL buttons, the memo's filter and counter, and Send.
    void cboRecptClick(int index) { m_send->pickRecipient(index); }
    void cboGroupListClick(int index) { m_send->pickGroup(index); }
    void cboPreMsgClick(int index) { m_send->pickCannedText(index); }
    void Button1Click() { m_send->removeSelectedRecipient(); }
    void Button2Click() { m_send->removeAllRecipients(); }
    void Button3Click() { m_send->clearMessage(); }
    void memMsgChange() { m_send->acceptMessage(); }
    void btnSendClick() { m_send->send(); }

    // The status message panel: its text, and the colour it is drawn in,
    // which follows the state's StatusKind (failure: red, otherwise black).
    const QString &statusMessage() const { return m_status->message(); }
    void setStatusMessage(const QString &text) { m_status->setMessage(text); }
    QColor statusMessageColor() const { return m_status->messageColor(); }
    // The clock panel; empty until Timer2 has ticked once.
    QString clockText() const { return m_status->clockText(); }
    // The link state panel and its tooltip, the server's address.
    QString linkStateText() const { return m_status->linkStateText(); }
    QString linkStateToolTip() const { return m_status->linkStateToolTip(); }
    // What the report panel says about its rows.
    QString reportCountText() const { return m_report->countText(); }

    StatusPanelBar *StatusBar1() const { return m_ui.StatusBar1; }

public Q_SLOTS:
    void Timer2Timer() { m_status->tickClock(); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // FormCloseQuery, then FormClose when the window may close.
    void closeEvent(QCloseEvent *event) override;

private:
    struct Components {
        QPushButton *btnSend;
        QPushButton *btnExit;
        StatusPanelBar *StatusBar1;
        QTimer *TMClose;
        QAction *Query1;
        QWidget *panQuery;
        QWidget *panSend;
        QPushButton *btnQuery;
    };
    Components resolveComponents() const;
    void buildPanels();
    void connectSession();
    void connectMenus();
    void setUpKeyboard();
    void setVisualTabOrder();
    void labelFields();
    // Accessible names that no label gives: read from the captions around the control.
    void nameControls();
    void bringToFront(QWidget *panel);
    // Qt's texts and the date pickers follow the selected language; the
    // report grid and the clock keep the system's forms.
    void speakLanguage(const QString &language);

    bool FormCloseQuery();
    void FormClose();
    void selectStoredLanguage();
    void selectLanguage(const Language &language);

    ClientSession &m_session;
    const int m_closeWaitInterval;
    Components m_ui{};
    std::function<TAboutBox &()> m_about;
    std::function<TfrmLang &()> m_editor;
    MainWindowLayout m_layout;
    bool m_reportInFront = false;
    QtTranslations m_qtTranslations;
    DialogFileChooser m_dialogs{this};
    RegistrationRelay m_registration;
    std::unique_ptr<StatusPanels> m_status;
    std::unique_ptr<SendPanel> m_send;
    std::unique_ptr<ReportPanel> m_report;
};
