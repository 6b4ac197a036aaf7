#pragma once

#include "base/Registration.h"
#include "registration/RegistrationRules.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class Notifier;
class RegistrationClient;
class QTimer;
struct Message;

// What the registration window does, without the window: what it shows when
// it opens, Register (frame R) and Version Update (frame P), the record of
// the identity last sent, which the session stores when the server accepts
// it, and the wait while such a request is out.
class RegistrationFlow final : public QObject {
    Q_OBJECT

public:
    using Fields = RegistrationRules::Fields;

    RegistrationFlow(RegistrationClient &client, Notifier &notifier, QObject *parent = nullptr);
    ~RegistrationFlow() override;
    Q_DISABLE_COPY_MOVE(RegistrationFlow)

    // What the window shows as it opens: the stored registration and list
    // version, placed for the client's language.
    RegistrationOpening opening();
    // Register: checks the fields, makes them the client identity and sends
    // frame R, a new registration when the client ID may still be edited.
    // False when a message stopped it.
    bool registerTyped(const Fields &typed, bool clientIdEditable);
    // Version Update: the operator's own list fetch (frame P).
    void updateLists();
    // The sign-on's frame R went out: its wait is shown and ends as Register's,
    // so a server that never answers it is not met with silence.
    void signOnSent();

    // What the fields show while no registration is stored: the workstation's
    // defaults, or the command line's server.
    void setFirstFields(const Fields &fields) { m_firstFields = fields; }
    const Fields &firstFields() const { return m_firstFields; }

    // A stored registration was read at sign-on, which sends it: an
    // acceptance stores it unchanged.
    void registrationLoaded(const Registration &registration);

    // What the server stores when it accepts the registration: the identity
    // last sent in frame R, trimmed.
    Registration acceptedRegistration() const;

    // The text shown while a request of this window is out; empty when none is.
    const QString &waitText() const { return m_waitText; }

    // How long the wait is shown without an answer. The request itself is
    // left as it is: only the indication ends, and Register works again.
    static constexpr std::chrono::milliseconds WaitLimit{30000};
    void setWaitLimit(std::chrono::milliseconds limit);

Q_SIGNALS:
    // A request of this window went out (text not empty) or was answered,
    // failed or replaced by another request (empty).
    void waitChanged(const QString &text);
    // The wait ended because no answer came within the limit; `text` says so.
    void waitTimedOut(const QString &text);
    // The stored port cannot be used: the operator must correct it here.
    void storedPortRejected();

private:
    void beginWait(const Message &caption);
    void endWait();
    void waitExpired();
    void watchLink();

    RegistrationClient &m_client;
    Notifier &m_notifier;
    std::optional<Registration> m_sent;
    Fields m_firstFields;
    QString m_waitText;
    QTimer *m_waitTimer;
    bool m_watchingLink = false;
    bool m_portReported = false;
};
