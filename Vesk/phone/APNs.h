#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// VoIP pushes to the companion phone app through the push service, signed
// with the provider key found in the key folder (an ES256 token, reused for
// 40 minutes per key file). Everything runs on the main thread.
namespace APNs {

// VESK_APNS_DIR when set, else "apns" in the edition's home; fixed on first use.
QString dir();
// The first "AuthKey_*.p8" of the key folder by name; worked out on every call.
std::optional<QString> keyFile();
// "com.dunmarra.olvek.voip", or "com.quindle.olvek.voip" in edition ostrilla.
QString topic();
// The issuer of the token: the installation's developer team identifier.
QString teamID();

// "Needs the APNs key: put AuthKey_<KEYID>.p8 in " and the key folder, home as "~".
QString missingKeyText();
// The path with every occurrence of the home folder written as "~".
QString tildePath(const QString& path);

struct Made {
    std::optional<QString> token;
    QString error;  // why not, when there is no token
};
// The provider token, from the cache while it is younger than 2,400 s and was
// signed with the current key file.
Made token();
// The token for the key id, signed with the PEM-encoded P-256 key, dated `at`.
Made makeJWT(const QString& keyID, const QByteArray& pem, const QDateTime& at);

struct Result {
    bool ok = false;
    std::optional<QString> reason;
    bool dead = false;  // the device token is no longer valid
};
// One push of `payload` (text values) to the device token in the environment
// ("production", or the development service for anything else). Never fails
// towards the caller: every failure is a result with a reason.
QCoro::Task<Result> send(QJsonObject payload, QString deviceToken, QString env);

constexpr int tokenSeconds = 2400;

}  // namespace APNs
