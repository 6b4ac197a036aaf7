#pragma once

#include "base/Registration.h"
#include "lang/EditorTexts.h"
#include "lang/Messages.h"
#include "paging/PageDraft.h"
#include "report/ReportTitles.h"
#include "session/SessionTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class FileChooser;
class LanguageView;
class Messenger;
class ReportTableModel;
class SessionParts;
struct Language;

// The client without its windows, and its only door: it owns the client
// state, the store, the request queue and its worker, the server link,
// discovery, the language file and the flows of paging, registration and the
// report (all of them in SessionParts, which no front end includes; only
// the tests' probe looks at them); it offers what an operator (or a script) does as methods and
// announces what happened as signals.
class ClientSession final : public QObject {
    Q_OBJECT

public:
    using Options = SessionOptions;
    // Ticks of the close wait after which the window closes without the server's answer.
    static constexpr int CloseWaitLimit = 5;
    // Beside Client.mdb while a client runs in the directory.
    static inline const QString LockFileName = QStringLiteral("Client.mdb.lock");

    ClientSession(Messenger &messenger, const Clock &clock, const Options &options = {},
                  QObject *parent = nullptr);
    ~ClientSession() override;
    Q_DISABLE_COPY_MOVE(ClientSession)

    // True once start() has run.
    bool isStarted() const;

    // Start-up: the working directory (locked against a second client), the
    // store, the link, the worker (still suspended) and the language file with
    // the language chosen in it. False, after telling the operator, when
    // another running client uses the directory or it cannot be trusted.
    bool start(const QString &workingDirectory);
    // Each time the main window is shown: a stored registration is announced
    // and signed on with frame R.
    void signOn();
    // The worker runs from the end of the first show on.
    void resumeWorker();
    QString workingDirectory() const;

    // Closing. mayClose(): true when the window may close at once; otherwise
    // the server has been asked (frame O) and the wait has begun.
    bool mayClose();
    // One tick of the close wait: true when the wait is over and the window closes.
    bool closeWaitTick();
    // The window closes: unanswered report rows are marked, the connection dropped.
    void closeDown();

    // Identity and lists.
    // What frames are sent with now.
    ClientIdentity identity() const;
    // Table ClientID, or nothing when empty or after a database error (shown).
    std::optional<Registration> storedRegistration();
    // The pick lists from the store, or nothing after a database error (shown).
    std::optional<ComposeLists> composeLists();
    // The stored lists; empty before start() and after a database error (shown).
    QList<ListEntry> recipientEntries();
    QList<ListEntry> groupEntries();
    QStringList cannedTexts();
    // The list version as stored, e.g. "017".
    QString listVersion();

    // The operator's (or a script's) actions. Each one also ends a stop
    // that a looping server caused.
    // Checks a page and sends it as frame A; every refusal is shown.
    PageOutcome sendPage(const PageDraft &draft);
    // Checks the fields, makes them the client's identity and sends frame R,
    // a new registration ("1") or the stored one ("0"); an acceptance stores
    // them. False when a message stopped it.
    bool registerClient(const RegistrationFields &fields, bool isNew);
    // Version Update: the operator's own list fetch (frame P).
    void updateLists();
    // The lists fetched for a script (frames P and C), with no message when they are stored.
    void fetchLists();
    // Checks the range and sends frame H for its days. False when a message stopped it.
    bool queryReport(const QDateTime &from, const QDateTime &to);

    // Whether a request's connection is open, its answer still due.
    bool isExchangeOpen() const;
    // A script's exchange, from its request to its outcome: while its
    // connection is open, a new request of the operator waits for it to end
    // (the newest one only, as a newer request replaces an older one), so no
    // request cuts the answer a script is waiting for.
    void beginScriptExchange();
    void endScriptExchange();
    // While a script's request runs, the messages it causes go to the script
    // (`messenger`) instead of into a box before the operator; nullptr ends that.
    void routeMessagesTo(Messenger *messenger);

    // The status panel: a notice as the server's answers put there; the
    // notice has been shown long enough; the colour state of what it shows.
    void showStatusNotice(const QString &text);
    void clearStatusNotice();
    StatusKind statusKind() const;

    // The registration window: what it shows as it opens (placement, the
    // stored or first fields), the wait text of its request now, and the
    // fields a first start offers it.
    RegistrationOpening openRegistration();
    QString registrationWaitText() const;
    void offerFirstRegistration(const RegistrationFields &fields);
    RegistrationFields firstRegistration() const;

    // The report panel: the rows the grid shows (nullptr before start()),
    // a click on a column title, the message of a row, and Export…
    ReportTableModel *reportModel();
    ReportTitleClick sortReport(int column, const QStringList &titles);
    QString reportMessage(int row) const;
    // Asks for the file and writes it in slices; false when nothing starts.
    bool exportReport(FileChooser &files);
    bool isExportingReport() const;
    // The stored delivery report as the Export button writes it (CSV, in
    // the order the report holds its rows), a slice at a time so that no
    // report is ever held whole: reportRows() opens the report when it is
    // not and says how many rows it holds; reportCsv() gives the records of
    // rows first .. first + count - 1, after the header when first is 0.
    // Nothing before start() and after an error (shown).
    std::optional<int> reportRows();
    std::optional<QByteArray> reportCsv(int first, int count);

    // Language: texts of the current language, and messages titled with the
    // product title (empty until a language has been selected).
    QString currentLanguage() const;
    QString langText(const Message &message) const;
    QString productTitle() const;
    void showMessage(const Message &message);
    void showError(const QString &text);
    // Whether the language file is at hand (after start()): only then do
    // captions and the language change.
    bool hasCaptions() const;
    // The stored text of a window's component in `language`, or `current`.
    QString captionText(const QString &language, const QString &key, const QString &current) const;
    // Start-up's language: the stored one when it is one of the four, else nullptr.
    const Language *startupLanguage() const;
    // Selects a language: state, the view's captions and positions, the stored choice.
    void selectLanguage(const Language &language, LanguageView &view);

    // The UI text editor (after start()); a language file that cannot be
    // read or written is said to the operator, and the main window
    // (`mainWindow`) re-captioned once its texts are stored.
    EditorTexts editorTexts(const QString &language) const;
    QList<TextRow> editorRows(const QString &language) const;
    // Apply: the rows stored as `language`'s texts. False when they could not be.
    bool storeEditorRows(const QString &language, const QList<TextRow> &rows,
                         LanguageView &mainWindow);
    // Load…: the texts of a .lang file in place of the rows' current ones,
    // stored as `language`'s; nothing when the file cannot be read.
    std::optional<EditorLoad> loadEditorFile(const QString &path, const QList<TextRow> &rows,
                                             const QString &language, LanguageView &mainWindow);
    // Save as…: the texts to a .lang file (".lang" added when it has no suffix).
    void saveEditorFile(const QString &path, const QStringList &texts);
    // Load Default: the language file restored from DefLang.dat. False when
    // it was not (said why).
    bool restoreDefaultTexts(LanguageView &mainWindow);

    // Scripts' requests.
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

Q_SIGNALS:
    // start() succeeded: the directory is the session's.
    void started();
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
    // A request was handed to the link; its connection closed.
    void requestStarted(RequestKind kind);
    void requestEnded(RequestKind kind);
    // The server refused a registration (after the message that says why).
    void registrationRefused(RegistrationRefusal reason);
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
    // The server could not be reached or the connection failed (beside the message that says so).
    void linkFailed();

private:
    // The session's parts, a child object: the session's own, never a front end's.
    SessionParts *d;
};
