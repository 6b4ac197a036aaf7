#pragma once

#include "lang/Notifier.h"
#include "link/FrameSender.h"
#include "link/LinkFailure.h"
#include "link/RequestQueue.h"
#include "paging/PageSender.h"
#include "registration/RegistrationClient.h"
#include "session/ChainLimiter.h"
#include "session/ClientState.h"
#include "session/SessionTypes.h"
#include "store/DatabaseError.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

class ClientSession;
class ClientStore;
class Clock;
class DiscoveryResponder;
class LangFile;
class LanguageView;
class Messenger;
class QLockFile;
class RegistrationFlow;
class ReportBrowser;
class ReportIngest;
class ServerAnswers;
class ServerLink;
class StoreRetry;
class TQueryThread;
class UiTextEditor;

// What the session is made of: the client state, the store, the request
// queue and its worker, the server link, discovery, the language file and
// the flows, with the few operations they share (sending a request, the
// status panel, messages). A child of its session; the session's own files
// include this header, and the tests' probe, which finds it as that child.
class SessionParts final : public QObject,
                           public Notifier,
                           public FrameSender,
                           public RegistrationClient {
    Q_OBJECT

public:
    SessionParts(ClientSession &session, Messenger &messenger, const Clock &clock,
                 const SessionOptions &options);
    ~SessionParts() override;
    Q_DISABLE_COPY_MOVE(SessionParts)

    bool isStarted() const { return store != nullptr; }
    // The directory locked, the store, link, worker and language file made.
    bool start(const QString &workingDirectory);

    // Messages, in the current language and titled with the product title;
    // to the script whose request runs, if any, else to the operator.
    QString langText(const Message &message) const override;
    void showMessage(const Message &message) override;
    void showError(const QString &text) override;

    // Requests: a standard one built from the client's state, frame R with
    // its flag, and any frame already built in SendBuffer, all sent for the
    // operator (held while a script's answer is due).
    void sendRequest(char type);
    void sendRegistrationFrame(char flag);
    FrameBuffer &sendBuffer() override { return state; }
    void sendBuiltFrame() override;
    // The queue's follow-up, a minute after a list-version notice.
    void sendFollowUp();
    // A request the client sends on its own in answer to the server; refused
    // (with a red status) once the server has driven too many of them.
    void sendChained(char type, const std::optional<QString> &listVersion = std::nullopt);
    void closeConnection();
    // The operator's request that waited for a script's exchange, once that has ended.
    void scheduleHeldFrame();

    // The status panel's notice and failure texts, and its emptying.
    void showStatusNotice(const QString &text);
    void clearStatus();
    void showStatusFailure(const QString &text);

    // A read of the store for a front end: nothing before start(), and a
    // store error shown (and nothing returned) instead of thrown.
    template <typename Result, typename Read> Result readStored(Read read)
    {
        if (!isStarted())
            return Result{};
        try {
            return read();
        } catch (const DatabaseError &error) {
            showError(error.text());
            return Result{};
        }
    }

    // The UI text editor's file side, on the language file (after start());
    // `mainWindow`, when given, is re-captioned when the defaults come back.
    UiTextEditor textEditor(LanguageView *mainWindow = nullptr);

    // The stored persons or groups with their serial numbers. Throws DatabaseError.
    QList<ListEntry> storedEntries(bool groups);

    // What the registration flow needs of the client.
    ClientStore *registrationStore() override { return store.get(); }
    ServerLink *registrationLink() override { return link.get(); }
    QString registrationLanguage() const override { return state.CurrentLanguage; }
    QString productTitle() const override { return state.ProductTitle; }
    void setIdentity(const QString &serverIp, const QString &serverPort,
                     const QString &clientId) override;
    void setClientIdField(const QString &clientId) override;
    Registration currentRegistration() const override;
    void sendRegistration(bool isNew) override;
    void requestListsForOperator() override;

    ClientSession &session;
    Messenger &messenger;
    Messenger *routedMessenger = nullptr;
    const Clock &clock;
    const SessionOptions options;
    // Declared in the order they depend on each other: each is destroyed
    // before what it uses (the worker before the queue and the link).
    ClientState state;
    std::unique_ptr<ClientStore> store;
    RequestQueue queue;
    std::unique_ptr<ServerLink> link;
    std::unique_ptr<TQueryThread> worker;
    std::unique_ptr<LangFile> langFile;
    // Children, so that discovery answers from the session's creation on.
    DiscoveryResponder *discovery;
    PageSender pageSender;
    RegistrationFlow *registrationFlow;
    ReportBrowser *reportBrowser;
    StoreRetry *storeRetry;
    ReportIngest *reportIngest;
    ServerAnswers *answers;
    ChainLimiter chainLimiter;
    std::unique_ptr<QLockFile> directoryLock;
    // Requests sent so far, to tell whether another went out meanwhile.
    std::uint64_t requestsSent = 0;
    // Frame O has been sent: only then does an o "1" close the window.
    bool closePending = false;
    // The type of the request whose connection is open; 0 when none.
    char openRequest = 0;
    bool scriptExchange = false;
    // A request built while a script's answer was due, sent when it has come.
    std::optional<QByteArray> heldFrame;
    LinkState linkState = LinkState::Idle;
    // The status panel shows the registration window's wait text.
    bool statusIsWait = false;

private:
    bool lockDirectory(const QString &workingDirectory);
    void makeLink();
    // Stale write leftovers removed, a lost file restored from its backup,
    // and the operator told when the file cannot be used.
    void prepareLangFile();
    void connectFlows();
    void sendFrame();
    void sendHeldFrame();
    void buildRequest(char type, const std::optional<QString> &listVersion = std::nullopt);
    bool chainAllowed(char type);
    void onSocketState(QAbstractSocket::SocketState socketState);
    void setLinkState(LinkState state);
    void onConnectionDropped();
    void onLinkFailure(LinkFailure failure);
    void followRegistrationWait(const QString &text);
};
