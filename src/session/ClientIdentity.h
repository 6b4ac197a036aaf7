#pragma once

#include <QString>

// What the client's frames are sent with now: the server's address and the client ID.
struct ClientIdentity {
    QString serverIp;
    QString serverPort;
    QString clientId;
};
