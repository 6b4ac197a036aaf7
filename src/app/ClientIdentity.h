#pragma once

#include <QString>

// The server and the client ID frames are sent with, as the operator typed them.
struct ClientIdentity {
    QString serverIp;
    QString serverPort;
    QString clientId;
};
