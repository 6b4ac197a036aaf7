#pragma once

#include "session/SessionTypes.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

class QCommandLineParser;

// The server a workstation without a registration starts from: the
// system-wide defaults file (`[Server] Address=…, Port=…`), which the command
// line's --server HOST:PORT [--client-id ID] overrides.
class ServerDefaults final {
public:
    // The system-wide file, installed commented out.
    static QString systemFile();

    // What the command line asks for, or the reason it cannot be used.
    struct CommandLine {
        std::optional<ClientIdentity> identity;
        QString error;
    };

    static QList<QCommandLineOption> options();
    static CommandLine fromCommandLine(const QCommandLineParser &parser);
    // HOST:PORT with a port from 1 to 65535; an IPv6 host in brackets ([::1]:1024).
    static std::optional<ClientIdentity> parseServer(const QString &text);
    // The file's server address and port over `fallback`; a missing file,
    // group or key leaves that part of `fallback`.
    static ClientIdentity fromFile(const QString &path, const ClientIdentity &fallback);
};
