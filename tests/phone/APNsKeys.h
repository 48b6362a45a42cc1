#pragma once
// P-256 keys for the push tests: a fresh PKCS#8 PEM key, and a check of a raw
// r‖s ES256 signature against a public key, independent of the code under test.
#include "base/Base64Url.h"
#include "base/Files.h"

#include <QByteArray>
#include <QString>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

namespace APNsKeys {

// A new P-256 private key as PKCS#8 PEM text, and its public point (uncompressed).
struct Pair {
    QByteArray pem;
    QByteArray point;
};

inline Pair make()
{
    Pair pair;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    pair.pem = QByteArray(data, int(size));
    unsigned char point[65];
    size_t length = 0;
    EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length);
    pair.point = QByteArray(reinterpret_cast<const char*>(point), int(length));
    BIO_free_all(bio);
    EVP_PKEY_free(key);
    return pair;
}

// The public point 04‖x‖y from the JWK members x and y (Base64url).
inline QByteArray point(const QString& x, const QString& y)
{
    return QByteArray(1, '\x04') + Base64Url::decode(x).value_or(QByteArray()) + Base64Url::decode(y).value_or(QByteArray());
}

// Whether the 64-byte r‖s signature over `input` verifies with ES256 under the point.
inline bool verifies(const QByteArray& pointBytes, const QByteArray& input, const QByteArray& raw)
{
    if (raw.size() != 64) return false;
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, pointBytes.constData(), size_t(pointBytes.size()));
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* from = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(from);
    EVP_PKEY_fromdata(from, &key, EVP_PKEY_PUBLIC_KEY, params);
    ECDSA_SIG* sig = ECDSA_SIG_new();
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    ECDSA_SIG_set0(sig, BN_bin2bn(bytes, 32, nullptr), BN_bin2bn(bytes + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig, &der);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = key && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                    EVP_DigestVerify(context, der, size_t(derLength), reinterpret_cast<const unsigned char*>(input.constData()),
                                     size_t(input.size())) == 1;
    EVP_MD_CTX_free(context);
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(from);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    return ok;
}

inline void write(const QString& path, const QByteArray& pem)
{
    Files::writeAtomic(path, pem, Files::Private);
}

}  // namespace APNsKeys
