#pragma once

#include "session/SessionTypes.h"

struct ClientWindows;

// A workstation set up in one step: on a data directory without a
// registration the registration window starts from the given server, and
// with a client ID the client registers at once, as Register does (a new
// registration). A stored registration is never touched.
namespace FirstStart {

enum class Outcome { Filled, Registering, RegistrationKept };

// Called once the main window has been created and shown.
Outcome apply(ClientWindows &windows, const ClientIdentity &identity);

} // namespace FirstStart
