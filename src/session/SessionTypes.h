#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The words the session and its front ends speak in: what they pass each
// other, without anything of the link, the store or the frames behind them.

// What the client's frames are sent with now: the server's address and the client ID.
struct ClientIdentity {
    QString serverIp;
    QString serverPort;
    QString clientId;
};

// One recipient or group of the stored lists.
struct ListEntry {
    QString serial;
    QString name;
};

// The three pick lists of the send panel, as the store holds them.
struct ComposeLists {
    QStringList recipients;
    QStringList groups;
    QStringList canned;
};

// A request the client sent to the server.
enum class RequestKind {
    Page,
    Registration,
    ListRequest,
    CannedRequest,
    ReportQuery,
    OffLine,
    FollowUp, // the question, a minute after a list-version notice, whether the lists are current
};

// Why the server refused a registration.
enum class RegistrationRefusal {
    Refused, // the client ID is not one the server takes
    Full,    // the server registers no more clients
};

// The server's answer a to a page.
enum class PageAnswer {
    Accepted,
    ListsOutOfDate, // the page went out with lists older than the server's
};

// How a report answer ended.
enum class ReportEnd {
    Done,      // the last part came
    Empty,     // the server had no rows for the range
    Cut,       // the row limit was reached; the rest was not read
    Dropped,   // the connection closed before the last part
    Malformed, // a part could not be read
};

// Where the connection of the current request stands.
enum class LinkState {
    Idle,        // no connection
    Connecting,  // a look-up or connect is under way
    Waiting,     // the frame is written, its answer awaited
    Unreachable, // the last connect or look-up failed
};

// Colour state of the status message panel.
enum class StatusKind : std::uint8_t {
    Nothing = 0,
    Notice = 1,  // black, cleared after a few seconds
    Failure = 2, // red, stays until replaced
};

// What tests shorten or move out of the way; the defaults are the product's.
struct SessionOptions {
    // How long a queued follow-up waits, in milliseconds; the product's own when unset.
    std::optional<std::uint32_t> expiryDelay{};
    // The port discovery answers on; the product's own when unset, any free one at 0.
    std::optional<quint16> discoveryPort{};
    // How long a status notice stays, in milliseconds.
    int noticeInterval = 3000;
    // One tick of the close wait, in milliseconds.
    int closeWaitInterval = 1000;
    // The most rows one report answer may bring; past it the client stops
    // reading. No site keeps a million pages in the span of one query.
    int reportRowLimit = 1000000;
};
