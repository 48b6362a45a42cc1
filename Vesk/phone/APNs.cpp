/*
 * Sends a push to Apple's push service and signs in with an ES256 token made here. send() builds
 * the device URL, asks token() for a token, posts the payload and turns the reply into a Result.
 * token() looks up the key file on every call and reuses the cached token while the path is the
 * same and the token is young enough; otherwise it reads the key and has makeJWT() sign a new one.
 * Failures travel as text, from Made::error into Result::reason. The cache is the one changing
 * state and has no lock, so calls belong on one thread.
 */
#include "phone/APNs.h"

#include "app/Flavor.h"
#include "base/Base64Url.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Time.h"
#include "platform/AppInfo.h"
#include "platform/PushService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <memory>

namespace APNs {
namespace {

// The last token made, the time it was dated and the path of its key file. A different path makes
// it stale whatever its age.
struct Cache {
    QString value;
    QDateTime at;
    QString file;
};

std::optional<Cache>& cache()
{
    static std::optional<Cache> jwt;
    return jwt;
}

// Deleter with the OpenSSL free function as a template argument, so it holds no state and every
// early return below frees what it owns. The function must return void, which BIO_free_all does
// and BIO_free doesn't.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Signature = std::unique_ptr<ECDSA_SIG, Freer<ECDSA_SIG, ECDSA_SIG_free>>;

// A PKCS#8 PEM private key on the P-256 curve, or why not.
Key p256Key(const QByteArray& pem, QString* why)
{
    // The BIO reads straight from pem's bytes without copying them, so pem must outlive it.
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) {
        *why = QStringLiteral("The APNs key isn't a PEM-encoded private key");
        return nullptr;
    }
    char group[64] = {};
    size_t length = 0;
    // The curve name is asked for only once the key is known to be an EC key. OpenSSL calls P-256
    // "prime256v1".
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC ||
        !EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) ||
        QByteArray(group) != "prime256v1") {
        *why = QStringLiteral("The APNs key isn't a P-256 key");
        return nullptr;
    }
    return key;
}

// ECDSA with SHA-256 as the 64 raw bytes r‖s; empty on failure.
QByteArray signRaw(EVP_PKEY* key, const QByteArray& input)
{
    DigestContext context(EVP_MD_CTX_new());
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(input.constData()),
                       size_t(input.size())) != 1)
        return {};
    // The call without a buffer gave an upper bound for the DER form. The next call sets length to
    // the bytes really written, so the decoder must be given length and not der.size().
    QByteArray der(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &length,
                       reinterpret_cast<const unsigned char*>(input.constData()), size_t(input.size())) != 1)
        return {};
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    Signature signature(d2i_ECDSA_SIG(nullptr, &cursor, long(length)));
    if (!signature) return {};
    QByteArray raw(64, '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    // DER drops leading zero bytes, but a JWT needs both numbers at full width. A 31-byte r is
    // written as one zero byte and its 31 bytes, which keeps s at offset 32.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, 32) != 32 ||
        BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out + 32, 32) != 32)
        return {};
    return raw;
}

QString base64url(const QByteArray& bytes)
{
    return Base64Url::encode(bytes);
}

// Reasons that mark a device token as dead even when the HTTP status isn't 410.
const QStringList& deadReasons()
{
    static const QStringList reasons{QStringLiteral("BadDeviceToken"), QStringLiteral("Unregistered"),
                                     QStringLiteral("DeviceTokenNotForTopic")};
    return reasons;
}

}  // namespace

QString dir()
{
    // Read each time: it follows the home folder and the environment.
    const QString set = qEnvironmentVariable("VESK_APNS_DIR");
    return set.isEmpty() ? Flavor::ownHome() + QStringLiteral("/apns") : set;
}

std::optional<QString> keyFile()
{
    const QDir folder(dir());
    if (!folder.exists()) return std::nullopt;
    QStringList names;
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                QDir::Unsorted)) {
        // Case matters in both tests, and the suffix is what follows the last dot: "AuthKey_A1.p8"
        // counts, "AuthKey_A1.p8.bak" and "authkey_A1.p8" don't.
        if (name.startsWith(QLatin1String("AuthKey_")) && QFileInfo(name).suffix() == QLatin1String("p8")) names << name;
    }
    // The listing comes unsorted, so this order decides which key is used when there are several:
    // "AuthKey_A1.p8" wins over "AuthKey_B2.p8".
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
    if (names.isEmpty()) return std::nullopt;
    return folder.filePath(names.first());
}

QString topic()
{
    // Worked out once per process, unlike dir(), which is read again on each call.
    static const QString value = Flavor::current() == Flavor::ostrilla ? QStringLiteral("com.quindle.olvek.voip")
                                                                       : QStringLiteral("com.dunmarra.olvek.voip");
    return value;
}

QString teamID()
{
    return AppInfo::text(QStringLiteral("VeskTeamID")).value_or(QString());
}

QString tildePath(const QString& path)
{
    QString shown = path;
    const QString home = QDir::homePath();
    // A home of "/" is left alone, or each slash would be replaced and "/etc/apns" would read
    // "~etc~apns".
    if (!home.isEmpty() && home != QLatin1String("/")) shown.replace(home, QStringLiteral("~"));
    return shown;
}

QString missingKeyText()
{
    return QStringLiteral("Needs the APNs key: put AuthKey_<KEYID>.p8 in ") + tildePath(dir());
}

Made makeJWT(const QString& keyID, const QByteArray& pem, const QDateTime& at)
{
    Made made;
    // p256Key() writes its reason straight into made.error, so the early return already carries
    // it.
    const Key key = p256Key(pem, &made.error);
    if (!key) return made;
    // QJsonObject writes its keys sorted: "alg" before "kid", "iat" before "iss".
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("ES256")}, {QStringLiteral("kid"), keyID}};
    const QJsonObject claims{{QStringLiteral("iat"), qint64(at.toSecsSinceEpoch())}, {QStringLiteral("iss"), teamID()}};
    // The signature covers exactly this text, and the token below starts with the same string, so
    // the two can't drift apart.
    const QString input = base64url(Json::compact(header)) + u'.' + base64url(Json::compact(claims));
    const QByteArray signature = signRaw(key.get(), input.toUtf8());
    // signRaw() returns an empty array on failure, so the size check catches each of its failures.
    if (signature.size() != 64) {
        made.error = QStringLiteral("Signing the APNs token failed");
        return made;
    }
    made.token = input + u'.' + base64url(signature);
    return made;
}

Made token()
{
    // Looked up before the cache is consulted, so removing the key file ends the use of a token
    // that is still young.
    const auto file = keyFile();
    if (!file) return Made{std::nullopt, missingKeyText()};
    const QDateTime now = Time::now();
    // A token 2,399 s old is reused, one of 2,400 s is made anew. The key isn't read again while
    // the token is held.
    if (const auto& held = cache(); held && held->file == *file && held->at.secsTo(now) < tokenSeconds)
        return Made{held->value, {}};
    const Files::Read<QByteArray> read = Files::contents(*file);
    if (read.isMissing()) return Made{std::nullopt, QStringLiteral("The APNs key file is gone")};
    if (read.isUnreadable()) return Made{std::nullopt, QStringLiteral("The APNs key file can't be read: ") + read.reason()};
    // "AuthKey_" is 8 characters long, so "AuthKey_AB12.p8" gives the key id "AB12".
    const QString keyID = QFileInfo(*file).completeBaseName().mid(8);
    Made made = makeJWT(keyID, *read, now);
    if (made.token) cache() = Cache{*made.token, now, *file};
    return made;
}

// The parameters are taken by value because the coroutine goes on using its own copies after the
// caller's have gone.
QCoro::Task<Result> send(QJsonObject payload, QString deviceToken, QString env)
{
    QString base = qEnvironmentVariable("VESK_APNS_URL");
    if (base.isEmpty())
        base = env == QLatin1String("production") ? QStringLiteral("https://api.push.apple.com")
                                                  : QStringLiteral("https://api.sandbox.push.apple.com");
    // StrictMode refuses characters that don't belong in a URL instead of repairing them.
    const QUrl url(base + QStringLiteral("/3/device/") + deviceToken, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        co_return Result{false, QStringLiteral("bad token"), true};

    const Made made = token();
    if (!made.token) co_return Result{false, made.error, false};

    PushService::Request request;
    request.url = url;
    request.headers = {
        {"authorization", "bearer " + made.token->toUtf8()},
        {"apns-topic", topic().toUtf8()},
        {"apns-push-type", "voip"},
        {"apns-priority", "10"},
        {"apns-expiration", "0"},
    };
    request.body = Json::compact(payload);
    const PushService::Reply reply = co_await PushService::shared().post(request);
    if (reply.failure) co_return Result{false, *reply.failure, false};
    if (reply.status == 200) co_return Result{true, std::nullopt, false};

    // The status stands in when the body names no reason. A 503 with an empty body gives "HTTP
    // 503" and the device token stays alive; a 400 with the reason "BadDeviceToken" gives that
    // text and marks it dead.
    QString reason = QStringLiteral("HTTP ") + QString::number(reply.status);
    if (const auto object = Json::parseObject(reply.body))
        if (const auto said = Json::textOf(object->value(QStringLiteral("reason")))) reason = *said;
    co_return Result{false, reason, reply.status == 410 || deadReasons().contains(reason)};
}

}  // namespace APNs
