#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The public-key and sealing primitives the relay link needs, over OpenSSL 3's
// EVP interface. Keys go in and out as their raw 32-byte forms; every function
// answers nothing on a wrong length or a failure inside the library.
namespace Crypto {

constexpr qsizetype keySize = 32;
constexpr qsizetype signatureSize = 64;
constexpr qsizetype nonceSize = 12;
constexpr qsizetype tagSize = 16;

// X25519: a fresh private key, its public key, and the shared secret with a peer's
// public key (nothing when the peer's key gives the all-zero secret).
QByteArray x25519NewKey();
std::optional<QByteArray> x25519Public(QByteArrayView privateKey);
std::optional<QByteArray> x25519Shared(QByteArrayView privateKey, QByteArrayView peerPublic);

// Ed25519: a fresh private key (the 32-byte seed), its public key, signing and checking.
QByteArray ed25519NewKey();
std::optional<QByteArray> ed25519Public(QByteArrayView privateKey);
std::optional<QByteArray> ed25519Sign(QByteArrayView privateKey, QByteArrayView message);
bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);

// HKDF with SHA-256, extract then expand.
std::optional<QByteArray> hkdfSha256(QByteArrayView secret, QByteArrayView salt, QByteArrayView info, qsizetype length);

// ChaCha20-Poly1305 with a 32-byte key and a 12-byte nonce: sealing gives the
// ciphertext followed by the 16-byte tag; opening takes the same and answers
// nothing when the tag does not match.
std::optional<QByteArray> chachaSeal(QByteArrayView key, QByteArrayView nonce, QByteArrayView aad, QByteArrayView plain);
std::optional<QByteArray> chachaOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView aad, QByteArrayView sealed);

// Raw SHA-256 digest (32 bytes).
QByteArray sha256(QByteArrayView bytes);

}  // namespace Crypto
