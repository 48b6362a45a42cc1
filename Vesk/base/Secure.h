#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What secrets need: random bytes from the system's cryptographic source,
// comparisons whose time does not depend on where the inputs differ, and
// SHA-256 digests.
namespace Secure {

// `count` random bytes (OpenSSL's generator, seeded by the kernel); none for 0.
QByteArray randomBytes(qsizetype count);
// `count` random bytes as 2 × count lower-case hex characters.
QString randomHex(qsizetype count);

// Equal length and equal bytes, in time that depends only on the length.
bool equal(QByteArrayView a, QByteArrayView b);
bool equal(const QString& a, const QString& b);  // compares the UTF-8 bytes

// SHA-256 of the bytes, as 64 lower-case hex characters.
QString sha256Hex(QByteArrayView bytes);
// SHA-256 of the text's UTF-8 bytes.
QString sha256Hex(const QString& text);

}  // namespace Secure
