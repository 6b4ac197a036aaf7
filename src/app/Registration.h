#pragma once

#include "store/ClientIdRow.h"

// The client's registration, as the session and its front ends speak of it;
// stored as the ClientID row.
using Registration = ClientIdRow;
