#pragma once

#include "session/ClientState.h"

#include <QObject>
#include <QStringList>

#include <optional>

class SessionParts;
struct ServerFrame;

// The server's answers to the client's requests: per frame type, the
// requests it may answer and what it does. A frame that answers none of
// them is the server talking out of turn, and is ignored.
class ServerAnswers final : public QObject {
    Q_OBJECT

public:
    ServerAnswers(SessionParts &parts, QObject *parent);
    Q_DISABLE_COPY_MOVE(ServerAnswers)

    void onFrame(const ServerFrame &frame);

private:
    struct Route;
    static const Route *routeFor(char type);

    void onNotice(const ServerFrame &frame);
    void onLists(const ServerFrame &frame);
    void onCanned(const ServerFrame &frame);
    void onReport(const ServerFrame &frame);
    void onCloseGrant(const ServerFrame &frame);
    void onRegistration(const ServerFrame &frame);
    void onTransmissionResult(const ServerFrame &frame);
    // Lists that could not be stored, even after the store's retries.
    void failListsStorage(const QString &text);
    void storeCanned(const std::optional<QString> &version, const QStringList &texts,
                     ListUpdateMode mode);

    SessionParts &m_parts;
    // The version of lists stored whose canned texts have not come yet.
    std::optional<QString> m_pendingVersion;
};
