#pragma once

#include "base/Registration.h"

// The one row of table ClientID: the client's registration with the paging server.
using ClientIdRow = Registration;
