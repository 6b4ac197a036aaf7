#pragma once

#include <QString>

// The one row of table ClientID: the client's registration with the paging server.
struct ClientIdRow {
    QString clientName;
    QString serverIp;
    int serverPort = 0;
};
