#pragma once

#include "base/Registration.h"
#include "lang/LanguageView.h"
#include "paging/PageDraft.h"
#include "paging/RecipientList.h"
#include "session/SessionTypes.h"
#include "ui/DesignedWindow.h"
#include "ui/DialogFileChooser.h"
#include "ui/LayoutScaler.h"
#include "ui/QtTranslations.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AutoSizeLabel;
class ClientSession;
class Clock;
class FileChooser;
class QLabel;
class QCheckBox;
class DataGrid;
class QAction;
class QComboBox;
class QDateTimeEdit;
class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class StatusPanelBar;
class TAboutBox;
class TfmRegSer;
class TfrmLang;
struct Language;

// The main window: the send and report panels, menus and status bar. Its
// handlers read what the operator did, hand it to the session and show what
// the session announces.
class TForm1 final : public QMainWindow, public DesignedWindow, public LanguageView {
    Q_OBJECT

public:
    static constexpr int StatusMessagePanel = 1;
    static constexpr int LinkStatePanel = 2;
    static constexpr int ClockPanel = 3;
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
    void setRegistrationWindow(std::function<TfmRegSer &()> window);
    void registrationWindowBuilt(TfmRegSer &window);
    // The About window and the UI text editor, opened from the menu; each
    // function gives its window, built the first time it is asked.
    void setLanguageWindows(std::function<TAboutBox &()> about, std::function<TfrmLang &()> editor);
    // Where Export… asks for its file; the real dialog unless a test answers.
    void setFileChooser(FileChooser &chooser) { m_files = &chooser; }

    // False when the client cannot run here (the operator has been told why).
    bool FormCreate();
    void FormShow();
    void SettSetting1Click();
    void Query1Click();
    void Quorvel1Click();
    void btnQueryClick();
    void btnExportClick();
    void DBGrid3TitleClick(int column);
    // The text a report cell shows.
    QString DBGrid3DrawColumnCell(int column, const QString &text) const;
    void LoadComposeLists();
    void btnExitClick();
    void TMCloseTimer();
    void Timer1Timer();
    void FormResize();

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
    void applyPlacements(const QList<Placement> &placements) override;
    void settleLayout() override;

    const LayoutScaler &scaler() const { return m_scaler; }

    // The send panel: picking recipients, groups and canned messages, the
    // two lists' DEL buttons, the memo's filter and counter, and Send.
    void cboRecptClick(int index);
    void cboGroupListClick(int index);
    void cboPreMsgClick(int index);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void memMsgChange();
    void btnSendClick();

    // The status message panel: its text, and the colour it is drawn in,
    // which follows the state's StatusKind (failure: red, otherwise black).
    const QString &statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &text);
    QColor statusMessageColor() const;
    // The clock panel; empty until Timer2 has ticked once.
    QString clockText() const;
    // The link state panel and its tooltip, the server's address.
    QString linkStateText() const;
    QString linkStateToolTip() const;
    // What the report panel says about its rows.
    QString reportCountText() const;

    StatusPanelBar *StatusBar1() const { return m_ui.StatusBar1; }

public Q_SLOTS:
    void Timer2Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // FormCloseQuery, then FormClose when the window may close.
    void closeEvent(QCloseEvent *event) override;

private:
    struct Components {
        QPushButton *btnSend;
        QPushButton *btnExit;
        QComboBox *cboRecpt;
        QComboBox *cboGroupList;
        QComboBox *cboPreMsg;
        QListWidget *lstRecpt;
        QListWidget *listType;
        QPlainTextEdit *memMsg;
        QDateTimeEdit *StartDatePicker;
        QDateTimeEdit *EndDatePicker;
        StatusPanelBar *StatusBar1;
        QTimer *Timer1;
        QTimer *Timer2;
        QTimer *TMClose;
        QAction *SettSetting1;
        QAction *Quorvel1;
        QAction *Query1;
        QWidget *panQuery;
        QWidget *panSend;
        QPushButton *btnQuery;
        DataGrid *DBGrid3;
        QPlainTextEdit *DBMemo3;
        QPushButton *btnExport;
        QLabel *lblRows;
    };
    Components resolveComponents() const;
    void connectSession();
    void setUpKeyboard();
    void setVisualTabOrder();
    // Accessible names that no label gives: read from the captions around the control.
    void nameControls();
    void nameCounter();
    // The report's titles as a screen reader reads them, the sorted one with its direction.
    void nameReportTitles();
    void bringToFront(QWidget *panel);
    // Qt's texts and the date pickers follow the selected language; the
    // report grid and the clock keep the system's forms.
    void speakLanguage(const QString &language);

    // The send panel's components beyond those above.
    struct SendComponents {
        QCheckBox *chkGroupAll;
        QLineEdit *edtSender;
        QLineEdit *edtNull;
        AutoSizeLabel *lblLength;
        QPushButton *Button1;
        QPushButton *Button2;
        QPushButton *Button3;
    };
    SendComponents resolveSendComponents() const;
    void connectSendPanel();
    void showRecipientAppended(const RecipientEntry &entry);
    void showRecipientRemoved(qsizetype index);
    void showRecipientsCleared();
    bool memMsgKeyPress(const QKeyEvent &event);
    void memMsgEnter(const QFocusEvent &event);
    void clearMessage();
    bool edtSenderKeyPress(const QKeyEvent &event);

    bool FormCloseQuery();
    void FormClose();
    void StatusBar1DrawPanel(QPainter &painter, int panel, const QRect &rect);
    void fixDesignedSize();
    void connectLanguageMenu();
    void selectStoredLanguage();
    void selectLanguage(const Language &language);

    void clearComposition(bool alsoMessage);
    void showStatusNotice(const QString &text);
    void registrationLoaded(const Registration &registration);
    void registrationAccepted();
    static void showRegistrationAccepted(TfmRegSer &window);
    void listVersionChanged(const QString &label);
    QString registeredClientId() const;
    void showWaitStatus(const QString &text);
    void connectReport();
    void showReport();
    void reportRowsArrived();
    void showReportMessage(int row);
    void showLinkState(LinkState state);
    void showPageSent(int failed);
    void reportRequested(RequestKind kind);
    void reportStreaming(qsizetype rows);
    void reportEnded(ReportEnd end, qsizetype rows);
    void showReportCount();
    void exportEnded();
    void showWaitTimedOut(const QString &text);

    ClientSession &m_session;
    const Clock &m_clock;
    const int m_noticeInterval;
    const int m_closeWaitInterval;
    Components m_ui{};
    // The registration window once built; until then, what it would show.
    QPointer<TfmRegSer> m_regSer;
    std::function<TfmRegSer &()> m_registrationWindow;
    std::optional<Registration> m_loadedRegistration;
    std::optional<QString> m_listVersionLabel;
    bool m_registrationAccepted = false;
    std::function<TAboutBox &()> m_about;
    std::function<TfrmLang &()> m_editor;
    LayoutScaler m_scaler;
    QString m_statusMessage;

    SendComponents m_send{};
    RecipientList m_recipients;
    // The memo's text as last accepted, against which the next change is measured.
    QString m_acceptedMessage;

    // The registration window's wait, while the status panel shows it.
    QString m_waitStatus;
    bool m_reportInFront = false;
    QtTranslations m_qtTranslations;

    LinkState m_linkState = LinkState::Idle;
    // The last page was taken by the server with no failed transmission,
    // and no request has gone out since.
    bool m_pageSent = false;
    // Rows of the answer streaming in; none when no answer is.
    std::optional<qsizetype> m_streamedRows;
    bool m_reportEmpty = false;
    DialogFileChooser m_dialogs{this};
    FileChooser *m_files = &m_dialogs;
};
