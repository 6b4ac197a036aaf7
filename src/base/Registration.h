#pragma once

#include <QString>

#include <optional>

// The client's registration with the paging server, as the session and its
// front ends speak of it; the store keeps it as the one row of table ClientID.
struct Registration {
    QString clientName;
    QString serverIp;
    int serverPort = 0;
};

// The three fields of a registration as the operator (or a script) typed them.
struct RegistrationFields {
    QString serverIp;
    QString serverPort;
    QString clientId;
};

// The registration window's title and the positions that differ per language, in pixels.
struct RegistrationPlacement {
    QString title;
    int txtIPLeft = 0;
    int edtPortLeft = 0; // edtClientID has the same
    int lblVerLeft = 0;
    int btnRecptWidth = 0;
};

// What the registration window shows when it opens; an empty part leaves that part as it is.
struct RegistrationOpening {
    std::optional<RegistrationPlacement> placement;
    std::optional<RegistrationFields> fields;
    std::optional<bool> clientIdEnabled;
    std::optional<QString> versionLabel;
};
