/*
 * Drives the registration window's logic over a RegistrationClient and reports to the operator
 * through the Notifier. opening() reads the stored registration and list version. registerTyped()
 * and updateLists() check their preconditions, send frame R or P through the client, then call
 * beginWait(). A wait shows a caption as text and arms a single-shot timer. The link's
 * frameReceived or connectionDropped ends it quietly, while the timer's expiry ends it with
 * waitTimedOut. m_sent is shared by registerTyped(), registrationLoaded() and
 * acceptedRegistration(), and the last of these to write it decides what an acceptance stores.
 */
#include "registration/RegistrationFlow.h"

#include "lang/Notifier.h"
#include "link/ServerLink.h"
#include "registration/RegistrationClient.h"
#include "store/ClientStore.h"
#include "store/DatabaseError.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The wait shows the caption of the button that started it, so it reads in
// the operator's language without a text of its own.
constexpr Message RegisterCaption{u"fmRegSer_btnReg", u"Register"};
constexpr Message VersionUpdateCaption{u"fmRegSer_btnRecpt", u"Version Update"};

// The address and port a first registration starts from.
const QString FirstServerIp = u"127.0.0.1"_s;
// Kept as text because the fields hold text; setFirstFields() replaces the whole default, client
// ID included.
const QString FirstServerPort = u"1024"_s;

} // namespace

// The timer is parented to the flow, so it is destroyed with it and needs no explicit deletion.
RegistrationFlow::RegistrationFlow(RegistrationClient &client, Notifier &notifier, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_notifier(notifier)
    , m_firstFields{FirstServerIp, FirstServerPort, QString()}
    , m_waitTimer(new QTimer(this))
{
    // Single-shot, so each request gets at most one expiry; beginWait() restarts it, and the limit
    // counts from the latest request.
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setInterval(WaitLimit);
    connect(m_waitTimer, &QTimer::timeout, this, &RegistrationFlow::waitExpired);
}

RegistrationFlow::~RegistrationFlow() = default;

// The placement is filled even when the client has not started; with no store, the fields and
// version label are left as RegistrationOpening defaults them. A DatabaseError part way keeps what
// was already filled, such as the fields without the version label.
RegistrationOpening RegistrationFlow::opening()
{
    RegistrationOpening opening;
    opening.placement =
        RegistrationRules::placementFor(m_client.registrationLanguage(), m_client.productTitle());
    ClientStore *store = m_client.registrationStore();
    if (!store)
        return opening;
    try {
        if (const std::optional<Registration> stored = store->readRegistrationForSettings()) {
            opening.fields =
                Fields{stored->serverIp, QString::number(stored->serverPort), stored->clientName};
            // A stored registration with an empty client name is the only case that leaves the
            // client ID open to editing.
            opening.clientIdEnabled = stored->clientName.isEmpty();
            m_client.setClientIdField(stored->clientName);
        } else {
            opening.fields = m_firstFields;
        }
        const std::optional<QString> version = store->listVersionForSettings();
        // A store with no list version shows the literal NULL rather than an empty label.
        opening.versionLabel = version ? RegistrationRules::versionLabel(*version) : u"NULL"_s;
    } catch (const DatabaseError &error) {
        m_notifier.showError(error.text());
    }
    return opening;
}

// The field check comes before the store check, so a problem is reported even before the client
// has started; a missing store then returns false with no message.
bool RegistrationFlow::registerTyped(const Fields &typed, bool clientIdEditable)
{
    if (const std::optional<Message> problem = RegistrationRules::firstProblem(typed)) {
        m_notifier.showMessage(*problem);
        return false;
    }
    if (!m_client.registrationStore())
        return false;
    const Registration sent = RegistrationRules::trimmed(typed);
    // The port goes to the client as trimmed text, while m_sent holds the number: " 01024 " passes
    // "01024" here and 1024 in m_sent.
    m_client.setIdentity(sent.serverIp, typed.serverPort.trimmed(), sent.clientName);
    // Recorded before the send, so acceptedRegistration() returns this identity from here on.
    m_sent = sent;
    try {
        m_client.sendRegistration(clientIdEditable);
    } catch (const DatabaseError &error) {
        m_notifier.showError(error.text());
        return false;
    }
    // The wait starts only after the send returned; a throw leaves no wait shown.
    beginWait(RegisterCaption);
    return true;
}

// Without a started client this does nothing and shows nothing.
void RegistrationFlow::updateLists()
{
    if (!m_client.registrationStore())
        return;
    try {
        m_client.requestListsForOperator();
    } catch (const DatabaseError &error) {
        m_notifier.showError(error.text());
        return;
    }
    beginWait(VersionUpdateCaption);
}

void RegistrationFlow::signOnSent()
{
    beginWait(RegisterCaption);
}

// The last identity sent or loaded wins, so a registerTyped() after sign-on replaces the loaded
// one.
Registration RegistrationFlow::acceptedRegistration() const
{
    if (m_sent)
        return *m_sent;
    // Nothing sent yet: the identity the client holds.
    return m_client.currentRegistration();
}

void RegistrationFlow::registrationLoaded(const Registration &registration)
{
    // The sign-on sends the stored registration; an acceptance stores it unchanged.
    m_sent = registration;
    // Reported at most once per flow: a stored port of 0 shows Msg23 and emits storedPortRejected,
    // and a later load with port 0 shows nothing.
    if (RegistrationRules::isValidPort(registration.serverPort) || m_portReported)
        return;
    // Every request would go nowhere; said once, where it can be mended.
    m_portReported = true;
    m_notifier.showMessage(Messages::Msg23);
    Q_EMIT storedPortRejected();
}

void RegistrationFlow::setWaitLimit(std::chrono::milliseconds limit)
{
    m_waitTimer->setInterval(limit);
}

// Connects to the link first, so an answer arriving right after the timer starts still ends the
// wait. The text is the caption plus " …", for example "Register …". A second request replaces the
// text and restarts the limit.
void RegistrationFlow::beginWait(const Message &caption)
{
    watchLink();
    m_waitText = m_notifier.langText(caption) + u" …"_s;
    m_waitTimer->start();
    Q_EMIT waitChanged(m_waitText);
}

// Any frame from the link lands here, not only the answer to this request. The timer is stopped in
// every case, but waitChanged is emitted only when a wait was showing.
void RegistrationFlow::endWait()
{
    m_waitTimer->stop();
    if (m_waitText.isEmpty())
        return;
    m_waitText.clear();
    Q_EMIT waitChanged(m_waitText);
}

// endWait() runs first, so waitChanged with empty text reaches listeners before waitTimedOut.
void RegistrationFlow::waitExpired()
{
    endWait();
    Q_EMIT waitTimedOut(m_notifier.langText(Messages::Msg33));
}

// Connects at most once per flow; while the client has not started the link is nullptr, so the
// next wait tries again.
void RegistrationFlow::watchLink()
{
    ServerLink *link = m_client.registrationLink();
    if (m_watchingLink || !link)
        return;
    m_watchingLink = true;
    // One connection per request: its answer, its failure, or the next
    // request (which drops it) ends the wait.
    connect(link, &ServerLink::frameReceived, this, &RegistrationFlow::endWait);
    connect(link, &ServerLink::connectionDropped, this, &RegistrationFlow::endWait);
}
