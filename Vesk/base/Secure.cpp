#include "base/Secure.h"

#include "base/Hex.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace Secure {

QByteArray randomBytes(qsizetype count)
{
    if (count <= 0) return {};
    QByteArray out(count, '\0');
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    if (RAND_bytes(data, int(count)) != 1) {
        // OpenSSL's generator could not seed itself: the kernel's source through Qt
        // is just as good, and far better than failing the caller.
        QRandomGenerator::system()->generate(out.begin(), out.end());
    }
    return out;
}

QString randomHex(qsizetype count)
{
    return Hex::encode(randomBytes(count));
}

bool equal(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size()) return false;
    if (a.isEmpty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

bool equal(const QString& a, const QString& b)
{
    return equal(QByteArrayView(a.toUtf8()), QByteArrayView(b.toUtf8()));
}

QString sha256Hex(QByteArrayView bytes)
{
    return Hex::encode(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

QString sha256Hex(const QString& text)
{
    return sha256Hex(QByteArrayView(text.toUtf8()));
}

}  // namespace Secure
