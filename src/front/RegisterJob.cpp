/*
 * Registers the data directory with the request's server and client ID, unless a registration is
 * already stored, in which case the job fails as Unusable and names that registration. The send
 * waits for an idle link, and the session's answers are watched before it goes out. A refusal
 * fails the job with its reason's text, acceptance restarts the wait, and stored lists end the job
 * with a line naming the identity.
 */
#include "front/RegisterJob.h"

#include "lang/Messages.h"
#include "session/ClientSession.h"

void RegisterJob::run()
{
    if (const std::optional<Registration> stored = session().storedRegistration()) {
        fail(ScriptResult::Unusable,
             session()
                 .langText(Messages::Page24)
                 .arg(stored->clientName,
                      stored->serverIp + u':' + QString::number(stored->serverPort)));
        return;
    }
    whenLinkIdle([this] { sendRegistration(); });
}

void RegisterJob::sendRegistration()
{
    watchRegistration();
    bool checked = false;
    const RegistrationFields fields{request().serverIp, request().serverPort, request().clientId};
    const bool sent = handedOver(RequestKind::Registration, [this, &checked, &fields] {
        checked = session().registerClient(fields, true);
    });
    // Signals emitted while registerClient ran may already have ended the job.
    if (isFinished())
        return;
    if (!checked) {
        // The session has said why (a message); the runner passes it on.
        fail(ScriptResult::BadInput, QString());
        return;
    }
    // The fields passed the check, but no Registration request reached the link, so nothing went
    // to the server.
    if (!sent) {
        failNothingSent();
        return;
    }
    armWait();
}

void RegisterJob::watchRegistration()
{
    connect(&session(), &ClientSession::registrationAccepted, this, &RegisterJob::armWait);
    connect(&session(), &ClientSession::registrationRefused, this,
            [this](RegistrationRefusal reason) {
                fail(ScriptResult::Unusable,
                     session().langText(reason == RegistrationRefusal::Full ? Messages::Msg08
                                                                            : Messages::Msg07));
            });
    connect(&session(), &ClientSession::listsStored, this, [this] {
        const ClientIdentity identity = session().identity();
        result().output =
            (session()
                 .langText(Messages::Page25)
                 .arg(identity.clientId, identity.serverIp + u':' + identity.serverPort) +
             u'\n')
                .toUtf8();
        finish();
    });
}
