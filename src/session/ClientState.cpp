/*
 * Fills the fixed-size client-ID byte field from the trimmed ID, using the frame format's
 * encoding.
 */
#include "session/ClientState.h"

#include "wire/FrameFormat.h"

void ClientState::setClientIdBytes(const QString &clientId)
{
    const QByteArray field = FrameFormat::clientIdField(clientId.trimmed());
    std::copy(field.cbegin(), field.cend(), ClientIDBytes.begin());
}
