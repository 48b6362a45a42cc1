#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The end-to-end envelope of relay messages between this computer and a phone:
// a key per direction from X25519 and HKDF-SHA256 (salt: sender id, then
// recipient id), then ChaCha20-Poly1305 with a fresh 12-byte nonce and the
// recipient id, sender id and message id as associated data. Sealed bytes are
// nonce, ciphertext, tag. Both sides run the same two functions with their
// roles swapped, so the phone side of a test uses them too.
namespace Sealed {

enum class Error {
    parameterSize,  // an id or the message id is no base64url, or the sealed bytes are too short
    keySize,        // the peer key is no base64url, or there is no own key
    keyConstructor, // the peer key is not 32 bytes
    agreement,      // X25519 failed
    authentication, // the tag does not match
};

inline constexpr char info[] = "dezuredadur-v1 envelope";
inline constexpr qsizetype overhead = 28;

// The sender's own X25519 private key (raw) and relay id; ids and keys in base64url.
struct Side {
    QByteArray box;
    QString id;
};

template <class T>
struct Result {
    std::optional<T> value;
    std::optional<Error> error;
    explicit operator bool() const { return value.has_value(); }
};

// The 32-byte key between `own.box` and the peer key, with `salt`.
Result<QByteArray> symmetric(const QByteArray& box, const QString& peerKey, const QByteArray& salt);
Result<QByteArray> seal(const QByteArray& payload, const Side& sender, const QString& recipientId,
                        const QString& recipientKey, const QString& messageId);
Result<QByteArray> open(const QByteArray& sealed, const Side& recipient, const QString& senderId,
                        const QString& senderKey, const QString& messageId);

}  // namespace Sealed
