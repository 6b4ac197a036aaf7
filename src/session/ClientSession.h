#pragma once

#include "base/Registration.h"
#include "discovery/DiscoveryResponder.h"
#include "lang/Messages.h"
#include "lang/Notifier.h"
#include "link/FrameSender.h"
#include "link/LinkFailure.h"
#include "link/RequestQueue.h"
#include "link/TQueryThread.h"
#include "paging/PageSender.h"
#include "registration/RegistrationFlow.h"
#include "registration/RegistrationRules.h"
#include "report/ReportBrowser.h"
#include "session/ChainLimiter.h"
#include "session/ClientIdentity.h"
#include "session/ClientState.h"
#include "session/LinkState.h"
#include "session/ListEntry.h"
#include "session/PageAnswer.h"
#include "session/ReportEnd.h"
#include "wire/ServerFrame.h"
#include "wire/WireRecords.h"

#include <QAbstractSocket>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ClientStore;
class Clock;
class LangFile;
class Messenger;
class QLockFile;
class ServerLink;
class SessionInternals;
class UiTextEditor;
struct Language;
class LanguageView;

// The three fields of a registration as the operator (or a script) typed them.
using RegistrationFields = RegistrationRules::Fields;
class StoreRetry;

// The three pick lists of the send panel, as the store holds them.
struct ComposeLists {
    QStringList recipients;
    QStringList groups;
    QStringList canned;
};

// What tests shorten or move out of the way; the defaults are the product's.
struct SessionOptions {
    std::uint32_t expiryDelay = TQueryThread::DefaultExpiryDelay;
    quint16 discoveryPort = DiscoveryResponder::DefaultPort;
    // How long a status notice stays, in milliseconds.
    int noticeInterval = 3000;
    // One tick of the close wait, in milliseconds.
    int closeWaitInterval = 1000;
    // The most rows one report answer may bring; past it the client stops
    // reading. No site keeps a million pages in the span of one query.
    int reportRowLimit = 1000000;
};

// The client without its windows, and its only door: it owns the client
// state, the store, the request queue and its worker, the server link,
// discovery, the language file and the flows of paging, registration and the
// report; it offers what an operator (or a script) does as methods and
// announces what happened as signals. Front ends never reach its parts.
class ClientSession final : public QObject, private Notifier, private FrameSender {
    Q_OBJECT

public:
    using Options = SessionOptions;
    // Ticks of the close wait after which the window closes without the server's answer.
    static constexpr int CloseWaitLimit = 5;
    // Beside Client.mdb while a client runs in the directory.
    static inline const QString LockFileName = QStringLiteral("Client.mdb.lock");

    // Where the registration to store comes from when the server accepts one.
    using RegistrationSource = std::function<Registration()>;

    ClientSession(Messenger &messenger, const Clock &clock, const Options &options = {},
                  QObject *parent = nullptr);
    ~ClientSession() override;
    Q_DISABLE_COPY_MOVE(ClientSession)

    const Options &options() const { return m_options; }
    // True once start() has run.
    bool isStarted() const { return m_store != nullptr; }
    Messenger &messenger() { return m_messenger; }

    void setRegistrationSource(RegistrationSource source) { m_registrationSource = source; }

    // Start-up: the working directory (locked against a second client), the
    // store, the link, the worker (still suspended) and the language file with
    // the language chosen in it. False, after telling the operator, when
    // another running client uses the directory.
    bool start(const QString &workingDirectory);
    // Each time the main window is shown: a stored registration is announced
    // and signed on with frame R.
    void signOn();
    // The worker runs from the end of the first show on.
    void resumeWorker();

    // The pick lists from the store, or nothing after a database error (shown).
    std::optional<ComposeLists> composeLists();

    // Closing. mayClose(): true when the window may close at once; otherwise
    // the server has been asked (frame O) and the wait has begun.
    bool mayClose();
    // One tick of the close wait: true when the wait is over and the window closes.
    bool closeWaitTick();
    // The window closes: unanswered report rows are marked, the connection dropped.
    void closeDown();

    // The status notice has been shown long enough.
    void clearStatusNotice();

    // Identity and lists.
    // What frames are sent with now.
    ClientIdentity identity() const;
    // Table ClientID, or nothing when empty or after a database error (shown).
    std::optional<Registration> storedRegistration();
    // The stored lists; empty before start() and after a database error (shown).
    QList<ListEntry> recipientEntries();
    QList<ListEntry> groupEntries();
    QStringList cannedTexts();
    // The list version as stored, e.g. "017".
    QString listVersion();

    // The operator's (or a script's) actions. Each one also ends a stop
    // that a looping server caused.
    // Checks a page and sends it as frame A; every refusal is shown.
    PageSender::Outcome sendPage(const PageDraft &draft);
    // Checks the fields, makes them the client's identity and sends frame R,
    // a new registration ("1") or the stored one ("0"). False when a message stopped it.
    bool registerClient(const RegistrationFields &fields, bool isNew);
    // Version Update: the operator's own list fetch (frame P).
    void updateLists();
    // The lists fetched for a script (frames P and C), with no message when they are stored.
    void fetchLists();
    // Checks the range and sends frame H for its days. False when a message stopped it.
    bool queryReport(const QDateTime &from, const QDateTime &to);

    // Whether a request's connection is open, its answer still due.
    bool isExchangeOpen() const { return m_openRequest != 0; }
    // A script's exchange, from its request to its outcome: while its
    // connection is open, a new request of the operator waits for it to end
    // (the newest one only, as a newer request replaces an older one), so no
    // request cuts the answer a script is waiting for.
    void beginScriptExchange();
    void endScriptExchange();

    // While a script's request runs, the messages it causes go to the script
    // (`messenger`) instead of into a box before the operator; nullptr ends that.
    void routeMessagesTo(Messenger *messenger) { m_routedMessenger = messenger; }

    // A notice in the status panel, as the server's answers put there.
    void showStatusNotice(const QString &text);
    // The stored delivery report as the Export button writes it (CSV, in
    // the order the report holds its rows), a slice at a time so that no
    // report is ever held whole: reportRows() opens the report when it is
    // not and says how many rows it holds; reportCsv() gives the records of
    // rows first .. first + count - 1, after the header when first is 0.
    // Nothing before start() and after an error (shown).
    std::optional<int> reportRows();
    std::optional<QByteArray> reportCsv(int first, int count);

    // The registration window: what it shows as it opens (placement, the
    // stored or first fields), the wait text of its request now, and the
    // fields a first start offers it.
    RegistrationFlow::Opening openRegistration();
    QString registrationWaitText() const;
    void offerFirstRegistration(const RegistrationFields &fields);
    RegistrationFields firstRegistration() const;

    // The report panel: the rows the grid shows (nullptr before start()),
    // a click on a column title, the message of a row, and Export…
    ReportTableModel *reportModel();
    ReportBrowser::TitleClick sortReport(int column, const QStringList &titles);
    QString reportMessage(int row) const;
    // Asks for the file and writes it in slices; false when nothing starts.
    bool exportReport(FileChooser &files);
    bool isExportingReport() const;

    // Requests built from the client's state: build the frame and send it.
    void SendRequest(char type);
    void SendRegistration(char flag);
    // The queue's follow-up, a minute after a list-version notice.
    void SendFollowUpFrame(const QString &itemText);

    // Language: texts of the current language, and modal messages titled
    // with the product title (empty until a language has been selected).
    QString currentLanguage() const;
    QString langText(const Message &message) const override;
    QString productTitle() const;
    // The list version as the operator reads it: 017 is 1.7, in the locale's number form.
    static QString versionLabel(const QString &version);
    void showMessage(const Message &message) override;
    void showError(const QString &text) override;
    // Whether the language file is at hand (after start()): only then do
    // captions and the language change.
    bool hasCaptions() const { return m_langFile != nullptr; }
    // The stored text of a window's component in `language`, or `current`.
    QString captionText(const QString &language, const QString &key, const QString &current) const;
    // Start-up's language: the stored one when it is one of the four, else nullptr.
    const Language *startupLanguage() const;
    // Selects a language: state, the view's captions and positions, the stored choice.
    void selectLanguage(const Language &language, LanguageView &view);
    // The UI text editor's file side, on the current language file (after start()).
    UiTextEditor textEditor(LanguageView &view);
    QString workingDirectory() const { return m_state.WorkingDirectory; }

    // The status panel's colour state; a window's own wait text counts as a notice.
    StatusKind statusKind() const { return m_state.StatusKind; }
    void setStatusKind(StatusKind kind) { m_state.StatusKind = kind; }

    // The live objects a window places among its components under their designed names.
    QObject *discoveryObject() const { return m_discovery; }
    QObject *socketObject() const;

    // Scripts' requests
    // A script's page as the send panel would hold it: its names found in
    // the stored lists, its texts made fit for a page; or why there is none.
    ScriptPageDraft scriptPage(const ScriptPageRequest &request);
    // How long lists that came may still take to be stored while another
    // program holds the database (the store's attempts, each waiting for the
    // lock, and the pauses between them), in milliseconds.
    static int listStoreRetryMs();
    // A text of the language file in `directory`, in its stored language,
    // for what is said before or without a session.
    static QString directoryText(const QString &directory, const Message &message);
    // What requestStarted(), requestEnded() and registrationRefused() carry
    // for the requests and the refusal a script waits on, until they carry
    // the session's own words.
    struct SignalBytes {
        char listRequest;
        char cannedRequest;
        char page;
        char registration;
        char registrationFull;
    };
    static SignalBytes signalBytes();

Q_SIGNALS:
    // The registration window's request went out (text not empty) or ended
    // (empty); it timed out; the stored port cannot be used.
    void registrationWaitChanged(const QString &text);
    void registrationWaitTimedOut(const QString &text);
    void storedPortRejected();
    // The report's export began, wrote the whole file, or failed (nothing left).
    void reportExportStarted();
    void reportExportFinished(qsizetype rows, const QString &path);
    void reportExportFailed(const QString &text);
    // A stored registration was read at sign-on.
    void registrationLoaded(const Registration &registration);
    // The recipient list and its kinds are to be emptied, the memo too when asked.
    void compositionCleared(bool alsoMessage);
    // The stored pick lists changed.
    void listsChanged();
    // The client's list version, as the registration window shows it.
    void listVersionChanged(const QString &label);
    // The server accepted the registration: registering is done, sending may start.
    void registrationAccepted();
    // Status panel: a notice that clears itself after noticeInterval, a failure that stays.
    void statusNotice(const QString &text);
    void statusFailure(const QString &text);
    void statusCleared();
    // The server agreed to the close, or the wait is over: the window closes now.
    void closeGranted();

    // The link of the current request: idle, connecting, waiting, unreachable.
    void linkStateChanged(LinkState state);
    // A client frame of `type` was handed to the link; its connection closed.
    void requestStarted(char type);
    void requestEnded(char type);
    // The server refused a registration: r "0" or r "2" (after the message box).
    void registrationRefused(char result);
    // The server's a to a page, and its s (the failure count, 0 too).
    void pageAnswered(PageAnswer answer);
    void transmissionReported(int failed);
    // A whole exchange p + c is stored: version, recipients, groups and canned texts.
    void listsStored();
    // Lists that came could not be stored (the store's reason, also shown).
    void listsNotStored(const QString &text);
    // Rows stored so far of the report answer that streams in, and how it ended.
    void reportProgress(qsizetype rows);
    void reportFinished(ReportEnd end, qsizetype rows);
    // A socket error (beside the message box that shows it).
    void linkFailed(LinkFailure failure);
    // start() succeeded: the directory is the session's.
    void started();

private:
    // Tests, tools and benchmarks look inside; the registration flow is the session's own.
    friend class SessionInternals;
    friend class RegistrationFlow;

    FrameBuffer &sendBuffer() override { return m_state; }
    // Any frame already built in SendBuffer, sent for the operator.
    void sendBuiltFrame() override;
    // Hands the built frame to the link and announces the request.
    void sendFrame();
    // The operator's request that waited for a script's exchange, once that has ended.
    void sendHeldFrame();
    void scheduleHeldFrame();
    void onSocketState(QAbstractSocket::SocketState socketState);
    void setLinkState(LinkState state);
    void endReport(ReportEnd end);
    QList<ListEntry> entries(const QStringList &names, bool groups);
    // A read of the store for a front end: nothing before start(), and a
    // store error shown (and nothing returned) instead of thrown.
    template <typename Result, typename Read> Result readStored(Read read);

    // Stale write leftovers removed, a lost file restored from its backup,
    // and the operator told when the file cannot be used.
    void prepareLangFile();
    struct AnswerRoute;
    static const AnswerRoute *routeFor(char type);
    void onFrame(const ServerFrame &frame);
    void onConnectionDropped();
    void onLinkFailure(LinkFailure failure);

    void onNotice(const ServerFrame &frame);
    void onLists(const ServerFrame &frame);
    void onCanned(const ServerFrame &frame);
    // Lists that could not be stored, even after the store's retries.
    void failListsStorage(const QString &text);
    void storeCanned(const std::optional<QString> &version, const QStringList &texts,
                     ListUpdateMode mode);
    void onReport(const ServerFrame &frame);
    void onCloseGrant(const ServerFrame &frame);
    void onRegistration(const ServerFrame &frame);
    void onTransmissionResult(const ServerFrame &frame);
    void closeConnection();
    // A standard request in SendBuffer, with the stored list version unless given.
    void buildRequest(char type, const std::optional<QString> &listVersion = std::nullopt);
    // A request the client sends on its own in answer to the server; refused
    // (with a red status) once the server has driven too many of them.
    void sendChained(char type, const std::optional<QString> &listVersion = std::nullopt);
    bool chainAllowed(char type);
    void showStatusFailure(const QString &text);
    void storeReportPart(std::uint8_t code, const QList<ReportFields> &records, bool last);

    Messenger &m_messenger;
    Messenger *m_routedMessenger = nullptr;
    const Clock &m_clock;
    const Options m_options;
    // Declared in the order they depend on each other: each is destroyed
    // before what it uses (the worker before the queue and the link).
    ClientState m_state;
    std::unique_ptr<ClientStore> m_store;
    RequestQueue m_queue;
    std::unique_ptr<ServerLink> m_link;
    std::unique_ptr<TQueryThread> m_worker;
    std::unique_ptr<LangFile> m_langFile;
    // A child, so that it answers from the session's creation on.
    DiscoveryResponder *m_discovery;
    std::unique_ptr<PageSender> m_pageSender;
    std::unique_ptr<RegistrationFlow> m_registrationFlow;
    ReportBrowser *m_reportBrowser;
    StoreRetry *m_storeRetry;
    RegistrationSource m_registrationSource;
    ChainLimiter m_chainLimiter;
    std::unique_ptr<QLockFile> m_directoryLock;
    // A report answer has started and its last part has not come yet.
    bool m_reportOpen = false;
    // Frame H is out and no part of its answer has come yet.
    bool m_reportAwaited = false;
    // Rows of the report answer so far, and whether it was cut at the limit.
    qsizetype m_reportRows = 0;
    bool m_reportCut = false;
    // The version of lists stored whose canned texts have not come yet.
    std::optional<QString> m_pendingVersion;
    // Requests sent so far, to tell whether another went out meanwhile.
    std::uint64_t m_requestsSent = 0;
    // Frame O has been sent: only then does an o "1" close the window.
    bool m_closePending = false;
    // The type of the request whose connection is open; 0 when none.
    char m_openRequest = 0;
    bool m_scriptExchange = false;
    // A request built while a script's answer was due, sent when it has come.
    std::optional<QByteArray> m_heldFrame;
    LinkState m_linkState = LinkState::Idle;
};
