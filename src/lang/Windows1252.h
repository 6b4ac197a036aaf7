#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The single-byte code page the older platform wrote its text files in:
// Latin-1 but for 0x80..0x9F, which hold the euro sign, typographic quotes
// and a few letters. The five bytes it leaves undefined map to the control
// characters of the same number, so every byte reads as something.
namespace Windows1252 {

QString decode(QByteArrayView bytes);
// A character the code page has no byte for becomes "?".
QByteArray encode(QStringView text);
bool canEncode(QStringView text);

} // namespace Windows1252
