/*
 * Puts the operator's and scripts' actions through to the parts in SessionParts, and shows the
 * errors they raise. Store reads go through d->readStored with a lambda and the result type it
 * gives; DatabaseError and LangFileError are caught here and shown as errors. Several methods
 * return at once before start() has succeeded. Closing takes mayClose first, then closeWaitTick
 * once a tick until it returns true, then closeDown.
 */
#include "session/ClientSession.h"

#include "base/Clock.h"
#include "base/Messenger.h"
#include "lang/LangFile.h"
#include "lang/LanguageSwitch.h"
#include "lang/LanguageView.h"
#include "lang/UiTextEditor.h"
#include "link/ServerLink.h"
#include "link/TQueryThread.h"
#include "paging/ScriptPage.h"
#include "registration/RegistrationFlow.h"
#include "report/ReportBrowser.h"
#include "report/ReportCsvWriter.h"
#include "session/SessionParts.h"
#include "session/StoreRetry.h"
#include "store/ClientStore.h"
#include "store/DatabaseConnection.h"
#include "wire/FrameType.h"

#include <QBuffer>
#include <QDir>

using namespace Qt::StringLiterals;

ClientSession::ClientSession(Messenger &messenger, const Clock &clock, const Options &options,
                             QObject *parent)
    : QObject(parent)
    , d(new SessionParts(*this, messenger, clock, options))
{
}

ClientSession::~ClientSession()
{
    // The parts go before the session's own QObject: their flows still
    // speak through its signals while they are taken down.
    delete d;
}

bool ClientSession::isStarted() const
{
    return d->isStarted();
}

bool ClientSession::start(const QString &workingDirectory)
{
    // A failed start emits nothing; started() comes only after d->start succeeds.
    if (!d->start(workingDirectory))
        return false;
    Q_EMIT started();
    return true;
}

void ClientSession::signOn()
{
    if (!isStarted())
        return;
    try {
        // With no stored registration nothing is sent; the port is made text because the identity
        // holds it as a string.
        if (const std::optional<Registration> registration = d->store->readRegistration()) {
            d->setIdentity(registration->serverIp, QString::number(registration->serverPort),
                           registration->clientName);
            d->registrationFlow->registrationLoaded(*registration);
            Q_EMIT registrationLoaded(*registration);
            d->sendRegistration(false);
            // signOnSent is told only when sending opened a request's connection, that is when
            // openRequest is nonzero.
            if (isExchangeOpen())
                d->registrationFlow->signOnSent();
        }
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
}

void ClientSession::resumeWorker()
{
    if (d->worker)
        d->worker->resume();
}

QString ClientSession::workingDirectory() const
{
    return d->state.WorkingDirectory;
}

bool ClientSession::mayClose()
{
    // CloseAllowed is set once the close wait ran out; a session never started has no server to
    // tell.
    if (d->state.CloseAllowed || !isStarted())
        return true;
    // Signed on: the server is told first, and the window waits a while for its answer.
    try {
        d->sendRequest(FrameType::OffLine);
    } catch (const DatabaseError &error) {
        // Nothing could be sent: the window closes rather than hang on an error.
        showError(error.text());
        // Returning true here lets the window close even though frame O never went.
        return true;
    }
    // The window stays open; the caller then ticks closeWaitTick until the wait ends.
    d->closePending = true;
    return false;
}

bool ClientSession::closeWaitTick()
{
    // The post-increment compares the count from before the call: starting from 0 with a limit of
    // 5, six ticks keep waiting and the seventh ends the wait.
    if (d->state.CloseWaitTicks++ <= CloseWaitLimit)
        return false;
    if (d->link)
        d->link->dropConnection();
    d->state.CloseAllowed = true;
    return true;
}

void ClientSession::closeDown()
{
    if (!isStarted())
        return;
    try {
        // A store error is shown, yet the connection is still dropped below.
        d->store->markOfflineReportRows(d->clock.now());
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
    d->link->dropConnection();
}

ClientIdentity ClientSession::identity() const
{
    const ClientState &state = d->state;
    return {state.CurrentServerIP, state.CurrentServerPort, state.CurrentClientID};
}

std::optional<Registration> ClientSession::storedRegistration()
{
    // Before start() or after a shown database error readStored hands back nothing; the other list
    // reads share this path.
    return d->readStored<std::optional<Registration>>(
        [this] { return d->store->readRegistration(); });
}

std::optional<ComposeLists> ClientSession::composeLists()
{
    return d->readStored<std::optional<ComposeLists>>([this] {
        ClientStore &store = *d->store;
        return ComposeLists{store.recipientNames(), store.groupNames(), store.cannedTexts()};
    });
}

QList<ListEntry> ClientSession::recipientEntries()
{
    return d->readStored<QList<ListEntry>>([this] { return d->storedEntries(false); });
}

QList<ListEntry> ClientSession::groupEntries()
{
    return d->readStored<QList<ListEntry>>([this] { return d->storedEntries(true); });
}

QStringList ClientSession::cannedTexts()
{
    return d->readStored<QStringList>([this] { return d->store->cannedTexts(); });
}

QString ClientSession::listVersion()
{
    return d->readStored<QString>([this] { return d->store->listVersion(); });
}

PageOutcome ClientSession::sendPage(const PageDraft &draft)
{
    // The client ID goes to the page sender as a view over the state's raw bytes, sized by the
    // array.
    const QByteArrayView clientIdField(d->state.ClientIDBytes.data(),
                                       d->state.ClientIDBytes.size());
    return d->pageSender.send(draft, d->store.get(), {d->state.FromWord, clientIdField});
}

bool ClientSession::registerClient(const RegistrationFields &fields, bool isNew)
{
    return d->registrationFlow->registerTyped(fields, isNew);
}

void ClientSession::updateLists()
{
    d->registrationFlow->updateLists();
}

void ClientSession::fetchLists()
{
    if (!isStarted())
        return;
    // The mode is set before frame P goes, so the answer it draws is handled in this mode.
    d->state.ListUpdateMode = ListUpdateMode::Nobody;
    try {
        d->sendRequest(FrameType::ListRequest);
    } catch (const DatabaseError &error) {
        showError(error.text());
    }
}

bool ClientSession::queryReport(const QDateTime &from, const QDateTime &to)
{
    return d->reportBrowser->query(from, to, d->state.ClientIDBytes);
}

bool ClientSession::isExchangeOpen() const
{
    // Nonzero while a request's connection is open and its answer still due.
    return d->openRequest != 0;
}

void ClientSession::beginScriptExchange()
{
    d->scriptExchange = true;
}

void ClientSession::endScriptExchange()
{
    d->scriptExchange = false;
    // A request the operator made during the script's exchange was held; now that the exchange is
    // over it is scheduled.
    d->scheduleHeldFrame();
}

void ClientSession::routeMessagesTo(Messenger *messenger)
{
    d->routedMessenger = messenger;
}

void ClientSession::showStatusNotice(const QString &text)
{
    d->showStatusNotice(text);
}

void ClientSession::clearStatusNotice()
{
    d->clearStatus();
}

StatusKind ClientSession::statusKind() const
{
    return d->state.StatusKind;
}

RegistrationOpening ClientSession::openRegistration()
{
    return d->registrationFlow->opening();
}

QString ClientSession::registrationWaitText() const
{
    return d->registrationFlow->waitText();
}

void ClientSession::offerFirstRegistration(const RegistrationFields &fields)
{
    d->registrationFlow->setFirstFields(fields);
}

RegistrationFields ClientSession::firstRegistration() const
{
    return d->registrationFlow->firstFields();
}

ReportTableModel *ClientSession::reportModel()
{
    return d->reportBrowser->model();
}

ReportTitleClick ClientSession::sortReport(int column, const QStringList &titles)
{
    return d->reportBrowser->sortByTitle(column, titles);
}

QString ClientSession::reportMessage(int row) const
{
    return d->reportBrowser->memoText(row);
}

bool ClientSession::exportReport(FileChooser &files)
{
    return d->reportBrowser->startExport(files, d->state.WorkingDirectory);
}

bool ClientSession::isExportingReport() const
{
    return d->reportBrowser->isExporting();
}

std::optional<int> ClientSession::reportRows()
{
    return d->readStored<std::optional<int>>([this]() -> std::optional<int> {
        // A closed report is opened whole here, so a later reportCsv finds it open.
        ReportRows &rows = d->store->adoQReport();
        if (!rows.isOpen())
            rows.openAll();
        return rows.recordCount();
    });
}

std::optional<QByteArray> ClientSession::reportCsv(int first, int count)
{
    // reportCsv never opens the report itself; reportRows must have opened it first.
    if (!isStarted() || !d->store->adoQReport().isOpen())
        return std::nullopt;
    return d->readStored<std::optional<QByteArray>>([&]() -> std::optional<QByteArray> {
        QByteArray csv;
        QBuffer device(&csv);
        device.open(QIODevice::WriteOnly);
        ReportCsvWriter writer(device);
        // Only the slice at row 0 starts with the header; if the header fails, no rows are
        // written.
        if ((first == 0 && !writer.writeHeader()) ||
            !writer.writeRows(d->store->adoQReport(), first, count)) {
            // The writer's reason is either the buffer device's error or a row the store could not
            // read.
            showError(writer.errorString());
            return std::nullopt;
        }
        return csv;
    });
}

QString ClientSession::currentLanguage() const
{
    return d->state.CurrentLanguage;
}

QString ClientSession::langText(const Message &message) const
{
    return d->langText(message);
}

QString ClientSession::productTitle() const
{
    return d->state.ProductTitle;
}

void ClientSession::showMessage(const Message &message)
{
    d->showMessage(message);
}

void ClientSession::showError(const QString &text)
{
    d->showError(text);
}

bool ClientSession::hasCaptions() const
{
    // The language file is set up by start(), so captions are off before it.
    return d->langFile != nullptr;
}

QString ClientSession::captionText(const QString &language, const QString &key,
                                   const QString &current) const
{
    // Without a language file the caption already shown stays.
    return d->langFile ? d->langFile->readValue(language, key, current) : current;
}

const Language *ClientSession::startupLanguage() const
{
    return LanguageSwitch::startupLanguage(d->state);
}

void ClientSession::selectLanguage(const Language &language, LanguageView &view)
{
    if (!d->langFile)
        return;
    try {
        LanguageSwitch::select(d->state, *d->langFile, language, view);
    } catch (const LangFileError &error) {
        showError(error.text());
    }
}

EditorTexts ClientSession::editorTexts(const QString &language) const
{
    return d->textEditor().texts(language);
}

QList<TextRow> ClientSession::editorRows(const QString &language) const
{
    return d->textEditor().rows(language);
}

bool ClientSession::storeEditorRows(const QString &language, const QList<TextRow> &rows,
                                    LanguageView &mainWindow)
{
    try {
        d->textEditor().store(language, rows);
    } catch (const LangFileError &error) {
        showError(error.text());
        return false;
    }
    // The main window is re-captioned only after the rows were stored.
    mainWindow.applyCaptions(currentLanguage());
    return true;
}

std::optional<EditorLoad> ClientSession::loadEditorFile(const QString &path,
                                                        const QList<TextRow> &rows,
                                                        const QString &language,
                                                        LanguageView &mainWindow)
{
    std::optional<QStringList> texts;
    try {
        texts = UiTextEditor::readLangFile(path);
    } catch (const LangFileError &error) {
        showError(error.text());
        return std::nullopt;
    }
    EditorLoad load;
    if (texts) {
        load.rows = UiTextEditor::withLoadedTexts(rows, *texts);
        try {
            d->textEditor().store(language, *load.rows);
            mainWindow.applyCaptions(currentLanguage());
            load.stored = true;
        } catch (const LangFileError &) {
            // Said below as the Load's own failure; what was written stays.
        }
    }
    // Reached both when the file gave no texts and when storing them threw, so the operator sees
    // one warning for either.
    if (!load.stored) {
        // Titled with the application's own name, whatever the language.
        d->messenger.showWarning(Messages::ProductTitle.defaultString(), langText(Messages::Msg62));
    }
    return load;
}

void ClientSession::saveEditorFile(const QString &path, const QStringList &texts)
{
    try {
        d->textEditor().saveLangFile(UiTextEditor::withLangSuffix(path), texts);
    } catch (const LangFileError &error) {
        showError(error.text());
    }
}

bool ClientSession::restoreDefaultTexts(LanguageView &mainWindow)
{
    try {
        // The main window is handed over here so the restored texts can reach it; false means the
        // default file could not be used.
        if (!d->textEditor(&mainWindow).loadDefault()) {
            showMessage(Messages::Msg27);
            return false;
        }
    } catch (const LangFileError &error) {
        showError(error.text());
        return false;
    }
    return true;
}

ScriptPageDraft ClientSession::scriptPage(const ScriptPageRequest &request)
{
    const auto stored = [this](bool groups) {
        QStringList names;
        // Names come through recipientEntries and groupEntries, so a database error leaves the
        // script an empty list rather than throwing.
        for (const ListEntry &entry : groups ? groupEntries() : recipientEntries())
            names.append(entry.name);
        return names;
    };
    return ScriptPage::draft(request, stored, identity().clientId, *d);
}

int ClientSession::listStoreRetryMs()
{
    // Each attempt waits for the lock itself before the pause to the next.
    return StoreRetry::Attempts * (StoreRetry::DelayMs + DatabaseConnection::BusyTimeoutMs);
}

QString ClientSession::directoryText(const QString &directory, const Message &message)
{
    const LangFile file(QDir(directory).filePath(LangFile::FileName));
    // The directory's stored language is read first, English when none is set, then the message in
    // it, or the message's default text.
    const QString language = file.readValue(u"Setting"_s, u"Language"_s, u"English"_s);
    return file.readText(language, message.keyString(), message.defaultString());
}
