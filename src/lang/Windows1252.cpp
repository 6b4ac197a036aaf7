/*
 * Converts between bytes and UTF-16 text through one table for 0x80..0x9F, every other byte
 * standing for the code point of the same number. Decoding goes byte by byte, while encoding and
 * canEncode both ask byteOf, which searches the table in reverse, so bytes that are decoded and
 * then encoded come back unchanged.
 */
#include "lang/Windows1252.h"

#include <array>
#include <optional>

namespace {

// 0x80..0x9F; 0 where the code page defines no character.
constexpr std::array<char16_t, 32> HighControls{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t charOf(std::uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        const char16_t mapped = HighControls[byte - 0x80];
        // A zero slot falls back to the control character of the same number, so decoding never
        // fails.
        return mapped != 0 ? mapped : char16_t(byte);
    }
    return char16_t(byte);
}

std::optional<char> byteOf(char16_t c)
{
    // 0x80..0x9F are left to the loop: such a control character has a byte only where its slot is
    // zero, and otherwise becomes "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        const char16_t mapped = HighControls[i] != 0 ? HighControls[i] : char16_t(0x80 + i);
        if (mapped == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

QString Windows1252::decode(QByteArrayView bytes)
{
    // One character per byte, so the text is exactly as long as the bytes, and every slot is
    // written below.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(charOf(std::uint8_t(bytes[i])));
    return text;
}

QByteArray Windows1252::encode(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (const std::optional<char> byte = byteOf(c)) {
            bytes.append(*byte);
        } else {
            // A character beyond the first plane is one "?", not two.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            bytes.append('?');
        }
    }
    return bytes;
}

bool Windows1252::canEncode(QStringView text)
{
    // This checks UTF-16 units one at a time, so any surrogate, and with it any character beyond
    // the first plane, makes the text unencodable.
    for (const QChar c : text) {
        if (!byteOf(c.unicode()))
            return false;
    }
    return true;
}
