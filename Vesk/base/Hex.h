#pragma once
#include <QByteArrayView>
#include <QString>

// Bytes written as lower-case hex, two digits each, no separators.
namespace Hex {

QString encode(QByteArrayView bytes);
// Whether every character is a hex digit (either case); empty text is.
bool isHex(QStringView text);

}  // namespace Hex
