/*
 * Wraps OpenSSL's EVP calls for key agreement, signatures, key derivation, authenticated
 * encryption and hashing. Raw keys are turned into EVP objects for the length of one call, with
 * the size checked first, and the results come back as plain byte arrays. The functions share no
 * state between calls. Each OpenSSL object is held by a unique_ptr, so any early return on failure
 * also frees it.
 */
#include "base/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <algorithm>
#include <memory>

namespace Crypto {
namespace {

struct FreeKey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct FreeKeyContext {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct FreeDigestContext {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct FreeCipherContext {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct FreeKdf {
    void operator()(EVP_KDF* k) const { EVP_KDF_free(k); }
};
struct FreeKdfContext {
    void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;

// The pointer is borrowed from the view and must not outlive it. Callers pass the view's own size
// beside it, which is zero for an empty view, so the spare byte is never read as data.
const unsigned char* bytes(QByteArrayView v)
{
    // OpenSSL wants a pointer even for no bytes.
    static const unsigned char none = 0;
    return v.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(v.data());
}

// A wrong length or a refusal by OpenSSL both come out as a null Key, so callers need just one
// test.
Key privateKey(int type, QByteArrayView raw)
{
    if (raw.size() != keySize) return nullptr;
    return Key(EVP_PKEY_new_raw_private_key(type, nullptr, bytes(raw), size_t(raw.size())));
}

Key publicKey(int type, QByteArrayView raw)
{
    if (raw.size() != keySize) return nullptr;
    return Key(EVP_PKEY_new_raw_public_key(type, nullptr, bytes(raw), size_t(raw.size())));
}

// Generates a key pair by algorithm name and exports the private half alone; the public half can
// be derived again through publicOf. Failure is an empty array here, not nullopt, so callers must
// test for emptiness before using the key.
QByteArray newKey(const char* name)
{
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, name));
    QByteArray raw(keySize, '\0');
    // Goes in as the room available and comes back as the bytes written, hence the check against
    // keySize afterwards.
    size_t length = size_t(raw.size());
    if (!key || EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
        length != size_t(keySize))
        return {};
    return raw;
}

// OpenSSL computes the public half while loading a raw private key, so it only has to be read back
// out.
std::optional<QByteArray> publicOf(int type, QByteArrayView privateRaw)
{
    const Key key = privateKey(type, privateRaw);
    if (!key) return std::nullopt;
    QByteArray raw(keySize, '\0');
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
        length != size_t(keySize))
        return std::nullopt;
    return raw;
}

}  // namespace

QByteArray x25519NewKey() { return newKey("X25519"); }
QByteArray ed25519NewKey() { return newKey("ED25519"); }

std::optional<QByteArray> x25519Public(QByteArrayView privateRaw) { return publicOf(EVP_PKEY_X25519, privateRaw); }
std::optional<QByteArray> ed25519Public(QByteArrayView privateRaw) { return publicOf(EVP_PKEY_ED25519, privateRaw); }

std::optional<QByteArray> x25519Shared(QByteArrayView privateRaw, QByteArrayView peerPublic)
{
    const Key own = privateKey(EVP_PKEY_X25519, privateRaw);
    const Key peer = publicKey(EVP_PKEY_X25519, peerPublic);
    if (!own || !peer) return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, FreeKeyContext> ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1)
        return std::nullopt;
    size_t length = 0;
    // With a null buffer the call only reports the secret's size; the second call below writes it.
    if (EVP_PKEY_derive(ctx.get(), nullptr, &length) != 1 || length != size_t(keySize)) return std::nullopt;
    QByteArray secret(qsizetype(length), '\0');
    if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &length) != 1) return std::nullopt;
    return secret;
}

std::optional<QByteArray> ed25519Sign(QByteArrayView privateRaw, QByteArrayView message)
{
    const Key key = privateKey(EVP_PKEY_ED25519, privateRaw);
    if (!key) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, FreeDigestContext> ctx(EVP_MD_CTX_new());
    // The digest stays null because Ed25519 does its own hashing. It also needs the message whole,
    // hence the one-shot EVP_DigestSign instead of update and final steps.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return std::nullopt;
    QByteArray signature(signatureSize, '\0');
    size_t length = size_t(signature.size());
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes(message),
                       size_t(message.size())) != 1 ||
        length != size_t(signatureSize))
        return std::nullopt;
    return signature;
}

bool ed25519Verify(QByteArrayView publicRaw, QByteArrayView message, QByteArrayView signature)
{
    if (signature.size() != signatureSize) return false;
    const Key key = publicKey(EVP_PKEY_ED25519, publicRaw);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, FreeDigestContext> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 means a match: a bad signature gives 0 and other errors may be negative, so testing
    // for non-zero would accept those errors.
    return EVP_DigestVerify(ctx.get(), bytes(signature), size_t(signature.size()), bytes(message),
                            size_t(message.size())) == 1;
}

std::optional<QByteArray> hkdfSha256(QByteArrayView secret, QByteArrayView salt, QByteArrayView info, qsizetype length)
{
    // HKDF numbers its 32-byte output blocks with a single byte, so 255 blocks, or 8160 bytes, is
    // the most it can give.
    if (length <= 0 || length > 255 * 32) return std::nullopt;
    std::unique_ptr<EVP_KDF, FreeKdf> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    if (!kdf) return std::nullopt;
    std::unique_ptr<EVP_KDF_CTX, FreeKdfContext> ctx(EVP_KDF_CTX_new(kdf.get()));
    if (!ctx) return std::nullopt;
    // A writable array, because the parameter builder takes a non-const char pointer; the length 0
    // passed with it below means "measure the string".
    char digest[] = "SHA256";
    auto octets = [](const char* name, QByteArrayView v) {
        return OSSL_PARAM_construct_octet_string(name, const_cast<unsigned char*>(bytes(v)), size_t(v.size()));
    };
    // These entries hold pointers, not copies, so the digest name and the three views must stay
    // alive until the derive call returns. No mode is given, which leaves HKDF at its default of
    // extract followed by expand.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        octets(OSSL_KDF_PARAM_KEY, secret),
        octets(OSSL_KDF_PARAM_SALT, salt),
        octets(OSSL_KDF_PARAM_INFO, info),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(length, '\0');
    if (EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), params) != 1)
        return std::nullopt;
    return out;
}

namespace {
// Prepares a context for one message in one direction. The first init picks the cipher, then the
// nonce length is set, and only then are key and nonce loaded, since the length must be known
// before the nonce is read.
std::unique_ptr<EVP_CIPHER_CTX, FreeCipherContext> chacha(QByteArrayView key, QByteArrayView nonce, bool encrypt)
{
    if (key.size() != keySize || nonce.size() != nonceSize) return nullptr;
    std::unique_ptr<EVP_CIPHER_CTX, FreeCipherContext> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_IVLEN, int(nonceSize), nullptr) != 1 ||
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce), encrypt ? 1 : 0) != 1)
        return nullptr;
    return ctx;
}

// Feeds input to the cipher; a null `out` marks it as additional data, which is authenticated but
// produces no output. ChaCha20 is a stream cipher, so each slice must yield exactly as many bytes
// as it took, and output lands at the same offset as its input. Empty input succeeds without a
// call.
bool update(EVP_CIPHER_CTX* ctx, unsigned char* out, QByteArrayView in)
{
    // Large inputs go through in slices that fit an int.
    constexpr qsizetype slice = 1 << 30;
    for (qsizetype at = 0; at < in.size(); at += slice) {
        // An input of 2^30 + 5 bytes goes through as one slice of 2^30 and one of 5.
        const int n = int(std::min(slice, in.size() - at));
        int written = 0;
        if (EVP_CipherUpdate(ctx, out ? out + at : nullptr, &written, bytes(in.sliced(at, n)), n) != 1 || (out && written != n))
            return false;
    }
    return true;
}
}  // namespace

// The caller must never use the same nonce twice with one key: that would expose how the two
// plaintexts differ and let tags be forged.
std::optional<QByteArray> chachaSeal(QByteArrayView key, QByteArrayView nonce, QByteArrayView aad, QByteArrayView plain)
{
    const auto ctx = chacha(key, nonce, true);
    if (!ctx) return std::nullopt;
    // Room for both parts at once: 10 bytes of plaintext give 26, with the tag starting at offset
    // 10.
    QByteArray out(plain.size() + tagSize, '\0');
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    int last = 0;
    // The order is fixed: additional data before plaintext, and the tag only after the final step
    // has completed it. That step adds no bytes for this cipher, so the tag can go at the same
    // position.
    if (!update(ctx.get(), nullptr, aad) || !update(ctx.get(), data, plain) ||
        EVP_CipherFinal_ex(ctx.get(), data + plain.size(), &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, int(tagSize), data + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> chachaOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView aad, QByteArrayView sealed)
{
    // Exactly 16 bytes is valid: a tag over an empty plaintext.
    if (sealed.size() < tagSize) return std::nullopt;
    const auto ctx = chacha(key, nonce, false);
    if (!ctx) return std::nullopt;
    const qsizetype n = sealed.size() - tagSize;
    // A copy, because the control call takes a non-const pointer while the view is read-only.
    QByteArray tag = sealed.sliced(n).toByteArray();
    QByteArray out(n, '\0');
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    int last = 0;
    // The final step compares the tags, so the expected one must be set before it. Until it
    // succeeds, `out` holds unverified plaintext, which is why a failure drops the buffer and
    // returns nothing.
    if (!update(ctx.get(), nullptr, aad) || !update(ctx.get(), data, sealed.first(n)) ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, int(tagSize), tag.data()) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), data + n, &last) != 1)
        return std::nullopt;
    return out;
}

// A failure gives an empty array; a digest is 32 bytes even for empty input, so the two can be
// told apart.
QByteArray sha256(QByteArrayView input)
{
    QByteArray out(32, '\0');
    unsigned int length = 0;
    if (EVP_Digest(bytes(input), size_t(input.size()), reinterpret_cast<unsigned char*>(out.data()), &length,
                   EVP_sha256(), nullptr) != 1)
        return {};
    return out;
}

}  // namespace Crypto
