#include "ui/FirstStart.h"

#include "ui/ClientWindows.h"
#include "ui/TfmRegSer.h"

namespace FirstStart {

Outcome apply(ClientWindows &windows, const ClientIdentity &identity)
{
    if (windows.session.storedRegistration())
        return Outcome::RegistrationKept;
    windows.session.offerFirstRegistration(
        {identity.serverIp, identity.serverPort, identity.clientId});
    if (identity.clientId.isEmpty())
        return Outcome::Filled;
    // The operator sees the window the fields were filled in, and its wait.
    windows.fmRegSer().open();
    windows.fmRegSer().btnRegister();
    return Outcome::Registering;
}

} // namespace FirstStart
