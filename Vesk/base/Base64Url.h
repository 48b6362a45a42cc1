#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// Base64 with "-" and "_" in place of "+" and "/", and no "=" padding: the form
// the phone reads and writes for keys, nonces and the pair link's payload.
namespace Base64Url {

QString encode(QByteArrayView bytes);

// Strict: "-" and "_" become "+" and "/", "=" is added up to a multiple of
// four, and the result must be standard Base64 throughout. Any other
// character (a blank, a "+", a "=" of its own, a line feed) fails, and so does
// a length that no byte count gives (one character past a multiple of four)
// or a last character carrying bits that no byte holds.
std::optional<QByteArray> decode(QStringView text);

}  // namespace Base64Url
