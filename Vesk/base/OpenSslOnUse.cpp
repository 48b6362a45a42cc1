// OpenSSL, opened when the phone bridge or a secret first needs it (see base/OnUse.h).
// Every function of libcrypto the program calls is defined here as a call into it.
#include "base/OnUse.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <cstdarg>
#include <cstring>

namespace {
// Gives the program its own definitions of the libcrypto functions it calls, each passing its
// arguments on to the function of the same name in the library. They share this one object, so the
// first call to reach it opens the library for the rest. Each wrapper keeps the pointer it looked
// up in a static of its own, set once even when threads race, and a null is kept too: a function
// missing at its first call stays missing until the program restarts. Fixed signatures come from
// the macro, while the two functions it cannot serve are written out below it.
LibraryOnUse openSsl("libcrypto.so.3", "libssl3", "encryption (the phone, secrets)");
}

// Each name is both defined and looked up as text, so it must be the one the library exports:
// EVP_PKEY_get_base_id works, while EVP_PKEY_base_id is only a macro in the OpenSSL 3 headers.
// Without the library, EVP_DigestVerify answers 0, the same as for a wrong signature, and
// RAND_bytes answers 0 with the buffer left as it was, so its result has to be checked before the
// bytes are used. An OSSL_PARAM comes back zeroed, and its null key reads as the end of a
// parameter list.
VESK_ON_USE(openSsl, void, BIO_free_all, (BIO *a), (a))
VESK_ON_USE(openSsl, BIO*, BIO_new_mem_buf, (const void *buf, int len), (buf, len))
VESK_ON_USE(openSsl, int, BN_bn2binpad, (const BIGNUM *a, unsigned char *to, int tolen), (a, to, tolen))
VESK_ON_USE(openSsl, void, ECDSA_SIG_free, (ECDSA_SIG *sig), (sig))
VESK_ON_USE(openSsl, const BIGNUM*, ECDSA_SIG_get0_r, (const ECDSA_SIG *sig), (sig))
VESK_ON_USE(openSsl, const BIGNUM*, ECDSA_SIG_get0_s, (const ECDSA_SIG *sig), (sig))
VESK_ON_USE(openSsl, int, EVP_CIPHER_CTX_ctrl, (EVP_CIPHER_CTX *ctx, int type, int arg, void *ptr), (ctx, type, arg, ptr))
VESK_ON_USE(openSsl, void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX *c), (c))
VESK_ON_USE(openSsl, EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), ())
VESK_ON_USE(openSsl, int, EVP_CipherFinal_ex, (EVP_CIPHER_CTX *ctx, unsigned char *outm, int *outl), (ctx, outm, outl))
VESK_ON_USE(openSsl, int, EVP_CipherInit_ex, (EVP_CIPHER_CTX *ctx, const EVP_CIPHER *cipher, ENGINE *impl, const unsigned char *key, const unsigned char *iv, int enc), (ctx, cipher, impl, key, iv, enc))
VESK_ON_USE(openSsl, int, EVP_CipherUpdate, (EVP_CIPHER_CTX *ctx, unsigned char *out, int *outl, const unsigned char *in, int inl), (ctx, out, outl, in, inl))
VESK_ON_USE(openSsl, int, EVP_Digest, (const void *data, size_t count, unsigned char *md, unsigned int *size, const EVP_MD *type, ENGINE *impl), (data, count, md, size, type, impl))
VESK_ON_USE(openSsl, int, EVP_DigestSign, (EVP_MD_CTX *ctx, unsigned char *sigret, size_t *siglen, const unsigned char *tbs, size_t tbslen), (ctx, sigret, siglen, tbs, tbslen))
VESK_ON_USE(openSsl, int, EVP_DigestSignInit, (EVP_MD_CTX *ctx, EVP_PKEY_CTX **pctx, const EVP_MD *type, ENGINE *e, EVP_PKEY *pkey), (ctx, pctx, type, e, pkey))
VESK_ON_USE(openSsl, int, EVP_DigestVerify, (EVP_MD_CTX *ctx, const unsigned char *sigret, size_t siglen, const unsigned char *tbs, size_t tbslen), (ctx, sigret, siglen, tbs, tbslen))
VESK_ON_USE(openSsl, int, EVP_DigestVerifyInit, (EVP_MD_CTX *ctx, EVP_PKEY_CTX **pctx, const EVP_MD *type, ENGINE *e, EVP_PKEY *pkey), (ctx, pctx, type, e, pkey))
VESK_ON_USE(openSsl, void, EVP_KDF_CTX_free, (EVP_KDF_CTX *ctx), (ctx))
VESK_ON_USE(openSsl, EVP_KDF_CTX*, EVP_KDF_CTX_new, (EVP_KDF *kdf), (kdf))
VESK_ON_USE(openSsl, int, EVP_KDF_derive, (EVP_KDF_CTX *ctx, unsigned char *key, size_t keylen, const OSSL_PARAM params[]), (ctx, key, keylen, params))
VESK_ON_USE(openSsl, EVP_KDF*, EVP_KDF_fetch, (OSSL_LIB_CTX *libctx, const char *algorithm, const char *properties), (libctx, algorithm, properties))
VESK_ON_USE(openSsl, void, EVP_KDF_free, (EVP_KDF *kdf), (kdf))
VESK_ON_USE(openSsl, void, EVP_MD_CTX_free, (EVP_MD_CTX *ctx), (ctx))
VESK_ON_USE(openSsl, EVP_MD_CTX*, EVP_MD_CTX_new, (void), ())
VESK_ON_USE(openSsl, void, EVP_PKEY_CTX_free, (EVP_PKEY_CTX *ctx), (ctx))
VESK_ON_USE(openSsl, EVP_PKEY_CTX*, EVP_PKEY_CTX_new, (EVP_PKEY *pkey, ENGINE *e), (pkey, e))
VESK_ON_USE(openSsl, int, EVP_PKEY_derive, (EVP_PKEY_CTX *ctx, unsigned char *key, size_t *keylen), (ctx, key, keylen))
VESK_ON_USE(openSsl, int, EVP_PKEY_derive_init, (EVP_PKEY_CTX *ctx), (ctx))
VESK_ON_USE(openSsl, int, EVP_PKEY_derive_set_peer, (EVP_PKEY_CTX *ctx, EVP_PKEY *peer), (ctx, peer))
VESK_ON_USE(openSsl, void, EVP_PKEY_free, (EVP_PKEY *pkey), (pkey))
VESK_ON_USE(openSsl, int, EVP_PKEY_get_base_id, (const EVP_PKEY *pkey), (pkey))
VESK_ON_USE(openSsl, int, EVP_PKEY_get_raw_private_key, (const EVP_PKEY *pkey, unsigned char *priv, size_t *len), (pkey, priv, len))
VESK_ON_USE(openSsl, int, EVP_PKEY_get_raw_public_key, (const EVP_PKEY *pkey, unsigned char *pub, size_t *len), (pkey, pub, len))
VESK_ON_USE(openSsl, int, EVP_PKEY_get_utf8_string_param, (const EVP_PKEY *pkey, const char *key_name, char *str, size_t max_buf_sz, size_t *out_sz), (pkey, key_name, str, max_buf_sz, out_sz))
VESK_ON_USE(openSsl, EVP_PKEY*, EVP_PKEY_new_raw_private_key, (int type, ENGINE *e, const unsigned char *priv, size_t len), (type, e, priv, len))
VESK_ON_USE(openSsl, EVP_PKEY*, EVP_PKEY_new_raw_public_key, (int type, ENGINE *e, const unsigned char *pub, size_t len), (type, e, pub, len))
VESK_ON_USE(openSsl, const EVP_CIPHER*, EVP_chacha20_poly1305, (void), ())
VESK_ON_USE(openSsl, const EVP_MD*, EVP_sha256, (void), ())
VESK_ON_USE(openSsl, OSSL_PARAM, OSSL_PARAM_construct_end, (void), ())
VESK_ON_USE(openSsl, OSSL_PARAM, OSSL_PARAM_construct_octet_string, (const char *key, void *buf, size_t bsize), (key, buf, bsize))
VESK_ON_USE(openSsl, OSSL_PARAM, OSSL_PARAM_construct_utf8_string, (const char *key, char *buf, size_t bsize), (key, buf, bsize))
VESK_ON_USE(openSsl, EVP_PKEY*, PEM_read_bio_PrivateKey, (BIO *out, EVP_PKEY **x, pem_password_cb *cb, void *u), (out, x, cb, u))
VESK_ON_USE(openSsl, int, RAND_bytes, (unsigned char *buf, int num), (buf, num))
VESK_ON_USE(openSsl, ECDSA_SIG*, d2i_ECDSA_SIG, (ECDSA_SIG **a, const unsigned char **in, long len), (a, in, len))

// Without the library two texts never compare equal: a zero would say they are.
extern "C" int CRYPTO_memcmp(const void* in_a, const void* in_b, size_t len)
{
    // The name in decltype stands for this very function but lends only its type; the call below
    // goes through the pointer, so it does not recurse.
    static const auto real = reinterpret_cast<decltype(&CRYPTO_memcmp)>(openSsl.function("CRYPTO_memcmp"));
    // This holds for any input: even a buffer compared with itself, or a length of 0, counts as
    // different here.
    if (!real) return 1;
    // Only zero or nonzero means anything; unlike memcmp, the sign gives no order to sort by.
    return real(in_a, in_b, len);
}

// Variadic: "EC" takes the curve's name, "RSA" the key's bits; the others nothing.
extern "C" EVP_PKEY* EVP_PKEY_Q_keygen(OSSL_LIB_CTX* libctx, const char* propq, const char* type, ...)
{
    // The macro cannot pass on "...": C++ has no way to forward unnamed arguments, so they are
    // read here and handed over again.
    static const auto real = reinterpret_cast<decltype(&EVP_PKEY_Q_keygen)>(openSsl.function("EVP_PKEY_Q_keygen"));
    // Leaves before va_start, so there is no va_end to owe on this path.
    if (!real) return nullptr;
    va_list more;
    va_start(more, type);
    EVP_PKEY* key = nullptr;
    // The extra argument is read only for the types that bring one, since va_arg on an argument
    // that was not passed is undefined. With "EC" and "P-256" the curve's name is read as char*
    // and passed on; "X25519" matches neither and goes to the last call. The bits for "RSA" must
    // be passed as size_t, not as a plain int such as 2048. The match is exact on case, and a null
    // type skips strcmp.
    if (type && std::strcmp(type, "EC") == 0) key = real(libctx, propq, type, va_arg(more, char*));
    else if (type && std::strcmp(type, "RSA") == 0) key = real(libctx, propq, type, va_arg(more, size_t));
    else key = real(libctx, propq, type);
    // Has to run in the function that called va_start, so the branches store the key instead of
    // returning it.
    va_end(more);
    // The caller owns the key and releases it with EVP_PKEY_free; null means that no key was made.
    return key;
}
