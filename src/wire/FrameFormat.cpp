/*
 * Lays out wire frames: a start byte, a fixed-size header, a zero-padded client ID field and a
 * type byte, then the body and a trailer. The trailer holds a 16-bit checksum over every byte
 * before it and an end byte. buildFrame builds a whole frame in a new array, while writeEnvelope
 * and closeFrame write the two halves in place in a caller's buffer, which must leave room for the
 * trailer.
 */
#include "wire/FrameFormat.h"

#include <algorithm>

namespace FrameFormat {

QByteArray clientIdField(const QString &clientId)
{
    // Text longer than ClientIdSize bytes is cut and shorter text is padded with zero bytes, so
    // the field is always exactly that size.
    QByteArray field = textToWire(clientId).left(ClientIdSize);
    field.append(ClientIdSize - field.size(), '\0');
    return field;
}

std::uint16_t checksum(QByteArrayView bytes)
{
    std::uint16_t sum = 0;
    // Bytes are summed as unsigned values, wrapping at 65536; e.g. 0xFF and 0x02 give 0x0101.
    for (const char byte : bytes)
        sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(byte));
    return sum;
}

void AppendChecksum(char *buffer, int count)
{
    const std::uint16_t sum = checksum(QByteArrayView(buffer, count));
    // The high byte goes first.
    buffer[count] = static_cast<char>(sum >> 8);
    buffer[count + 1] = static_cast<char>(sum & 0xFF);
    buffer[count + 2] = EndByte;
}

int writeEnvelope(char *buffer, QByteArrayView header, QByteArrayView clientIdField, char type)
{
    Q_ASSERT(header.size() == HeaderSize && clientIdField.size() == ClientIdSize);
    buffer[0] = StartByte;
    std::copy_n(header.data(), HeaderSize, buffer + HeaderOffset);
    std::copy_n(clientIdField.data(), ClientIdSize, buffer + ClientIdOffset);
    buffer[TypeOffset] = type;
    return BodyOffset;
}

int closeFrame(char *buffer, int count)
{
    AppendChecksum(buffer, count);
    return count + TrailerSize;
}

QByteArray buildFrame(QByteArrayView header, QByteArrayView clientIdField, char type,
                      QByteArrayView body)
{
    QByteArray bytes(BodyOffset + body.size() + TrailerSize, Qt::Uninitialized);
    const int bodyOffset = writeEnvelope(bytes.data(), header, clientIdField, type);
    std::copy_n(body.data(), body.size(), bytes.data() + bodyOffset);
    closeFrame(bytes.data(), static_cast<int>(bodyOffset + body.size()));
    return bytes;
}

} // namespace FrameFormat
