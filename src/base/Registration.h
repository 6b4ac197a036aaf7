#pragma once

#include <QString>

// The client's registration with the paging server, as the session and its
// front ends speak of it; the store keeps it as the one row of table ClientID.
struct Registration {
    QString clientName;
    QString serverIp;
    int serverPort = 0;
};
