#pragma once

#include "base/Registration.h"

#include <QString>

class ClientStore;
class ServerLink;

// What the registration flow needs of the client it registers: where its
// registration is stored, the link its requests go over, the identity its
// frames carry and the two requests it sends.
class RegistrationClient {
public:
    // Both nullptr before the client has started.
    virtual ClientStore *registrationStore() = 0;
    virtual ServerLink *registrationLink() = 0;
    // The language and product title the window is placed and worded for.
    virtual QString registrationLanguage() const = 0;
    virtual QString productTitle() const = 0;
    // The identity frames are sent with from now on.
    virtual void setIdentity(const QString &serverIp, const QString &serverPort,
                             const QString &clientId) = 0;
    // Only the client ID frames carry, as the window shows it on opening.
    virtual void setClientIdField(const QString &clientId) = 0;
    // The identity frames are sent with now.
    virtual Registration currentRegistration() const = 0;
    // Frame R, a new registration or the stored one; and the operator's list
    // fetch (frame P). Both throw DatabaseError when the store cannot be read.
    virtual void sendRegistration(bool isNew) = 0;
    virtual void requestListsForOperator() = 0;

protected:
    ~RegistrationClient() = default;
};
