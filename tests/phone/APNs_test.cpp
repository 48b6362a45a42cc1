// The push provider: key discovery, the provider token and one push against a
// push endpoint on 127.0.0.1.
#include "phone/APNs.h"

#include "APNsKeys.h"
#include "base/Base64Url.h"
#include "base/Json.h"
#include "platform/AppInfo.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttp.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"

#include <QTimeZone>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Every test looks for keys in the same folder of its own home.
struct Keys {
    QString folder = TestHome::path() + QStringLiteral("/keys");
    ScopedEnv env{"VESK_APNS_DIR", folder.toUtf8()};
    Keys()
    {
        AppInfo::setForTesting(QJsonObject{{"VeskTeamID", "TEAM012345"}});
        QDir().mkpath(folder);
    }
    ~Keys() { AppInfo::setForTesting(std::nullopt); }
    APNsKeys::Pair add(const QString& name)
    {
        const APNsKeys::Pair pair = APNsKeys::make();
        APNsKeys::write(folder + u'/' + name, pair.pem);
        return pair;
    }
};

QStringList segments(const QString& token)
{
    return token.split(u'.');
}

QJsonObject decoded(const QString& segment)
{
    return Json::parseObject(Base64Url::decode(segment).value_or(QByteArray())).value_or(QJsonObject());
}

APNs::Result push(const QString& device = QStringLiteral("00ff"), const QString& env = QStringLiteral("production"))
{
    return QCoro::waitFor(APNs::send(QJsonObject{{"t", "call"}, {"call", "abc"}, {"from", "Mirel"}, {"mac", "Desk"}}, device, env));
}

}  // namespace

TEST(APNs, TheKeyFileIsTheFirstAuthKeyP8ByName)
{
    Keys keys;
    EXPECT_EQ(APNs::dir(), keys.folder);
    struct Case {
        QStringList files;
        QString expected;  // empty: no key file
    } cases[] = {
        {{"authkey_AA.p8", "AuthKey_AA.P8", "AuthKey_AA.p8.bak", "Key_AA.p8"}, ""},
        {{"AuthKey_ZZ.p8"}, "AuthKey_ZZ.p8"},
        {{"AuthKey_AA.p8"}, "AuthKey_AA.p8"},
        {{"AuthKey_aa.p8"}, "AuthKey_AA.p8"},  // upper case sorts first
    };
    for (const Case& c : cases) {
        for (const QString& name : c.files) QFile(keys.folder + u'/' + name).open(QIODevice::WriteOnly);
        const auto found = APNs::keyFile();
        if (c.expected.isEmpty()) EXPECT_FALSE(found) << c.files.join(' ').toStdString();
        else EXPECT_EQ(found.value_or(QString()), keys.folder + u'/' + c.expected) << c.files.join(' ').toStdString();
    }
}

TEST(APNs, WithoutAKeyTheProblemNamesTheFolderWithTheHomeAsTilde)
{
    Keys keys;
    QDir(keys.folder).removeRecursively();
    EXPECT_FALSE(APNs::keyFile());
    const APNs::Made made = APNs::token();
    EXPECT_FALSE(made.token);
    EXPECT_EQ(made.error, "Needs the APNs key: put AuthKey_<KEYID>.p8 in ~/keys");
    EXPECT_EQ(APNs::missingKeyText(), made.error);
    // The send reports it as its reason, and nothing is dead.
    LoopbackHttp peer;
    ScopedEnv url("VESK_APNS_URL", peer.base().toUtf8());
    const APNs::Result result = push();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, made.error);
    EXPECT_FALSE(result.dead);
    EXPECT_TRUE(peer.requests.isEmpty());
}

TEST(APNs, TheTokenIsAnES256JwtThatVerifiesWithThePublicHalf)
{
    Keys keys;
    keys.add("AuthKey_ZZ.p8");
    const APNsKeys::Pair key = keys.add("AuthKey_AA.p8");
    FakeClock clock(QDateTime::fromSecsSinceEpoch(1767225600, QTimeZone::utc()).addMSecs(900));
    const APNs::Made made = APNs::token();
    ASSERT_TRUE(made.token) << made.error.toStdString();
    const QStringList p = segments(*made.token);
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(Base64Url::decode(p[0]).value_or(""), "{\"alg\":\"ES256\",\"kid\":\"AA\"}");
    EXPECT_EQ(Base64Url::decode(p[1]).value_or(""), "{\"iat\":1767225600,\"iss\":\"TEAM012345\"}");
    for (const char* c : {"=", "+", "/"}) EXPECT_FALSE(made.token->contains(c)) << c;
    const QByteArray signature = Base64Url::decode(p[2]).value_or(QByteArray());
    EXPECT_EQ(signature.size(), 64);
    EXPECT_TRUE(APNsKeys::verifies(key.point, (p[0] + u'.' + p[1]).toUtf8(), signature));
    // Another key's public half, or another input, does not verify.
    EXPECT_FALSE(APNsKeys::verifies(APNsKeys::make().point, (p[0] + u'.' + p[1]).toUtf8(), signature));
    EXPECT_FALSE(APNsKeys::verifies(key.point, (p[0] + u'.' + p[0]).toUtf8(), signature));
}

// The check above is sound: it accepts the published ES256 example and refuses it altered.
TEST(APNs, TheSignatureCheckAcceptsThePublishedES256Example)
{
    const QByteArray point = APNsKeys::point("f83OJ3D2xF1Bg8vub9tLe1gHMzV76e8Tus9uPHvRVEU", "x_FEzRu9m36HLN_tue659LNpXW6pCyStikYjKIWI5a0");
    const QByteArray input = "eyJhbGciOiJFUzI1NiJ9.eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ";
    const QByteArray signature =
        Base64Url::decode(QStringLiteral("DtEhU3ljbEg8L38VWAfUAqOyKAM6-Xx-F4GawxaepmXFCgfTjDxw5djxLa8ISlSApmWQxfKTUJqPP3-Kg6NU1Q")).value_or("");
    EXPECT_TRUE(APNsKeys::verifies(point, input, signature));
    QByteArray altered = signature;
    altered[63] = char(altered[63] ^ 1);
    EXPECT_FALSE(APNsKeys::verifies(point, input, altered));
}

TEST(APNs, ATokenIsReusedFor2400SecondsAndPerKeyFile)
{
    Keys keys;
    keys.add("AuthKey_MM.p8");
    FakeClock clock(QDateTime(QDate(2026, 5, 1), QTime(10, 0), QTimeZone::utc()));
    const QString first = APNs::token().token.value_or("");
    ASSERT_FALSE(first.isEmpty());
    clock.advance(600);
    EXPECT_EQ(APNs::token().token, first);
    clock.advance(-1200);  // a clock set back still counts as fresh
    EXPECT_EQ(APNs::token().token, first);
    clock.set(clock.now().addSecs(600 + 2399));
    EXPECT_EQ(APNs::token().token, first);
    clock.advance(1);  // 2,400 s after it was made
    const QString second = APNs::token().token.value_or("");
    EXPECT_NE(second, first);
    EXPECT_EQ(decoded(segments(second)[1]).value("iat").toInteger(), clock.now().toSecsSinceEpoch());
    // A key file that sorts first takes over at once.
    keys.add("AuthKey_BB.p8");
    const QString third = APNs::token().token.value_or("");
    EXPECT_NE(third, second);
    EXPECT_EQ(decoded(segments(third)[0]).value("kid").toString(), "BB");
}

TEST(APNs, AKeyFileThatIsNoP256KeyIsReportedAndNothingIsSent)
{
    Keys keys;
    APNsKeys::write(keys.folder + "/AuthKey_AA.p8", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
    LoopbackHttp peer;
    ScopedEnv url("VESK_APNS_URL", peer.base().toUtf8());
    const APNs::Result result = push();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "The APNs key isn't a PEM-encoded private key");
    EXPECT_FALSE(result.dead);
    EXPECT_TRUE(peer.requests.isEmpty());
}

TEST(APNs, APushCarriesTheFiveHeadersAndTheSortedCompactBody)
{
    Keys keys;
    keys.add("AuthKey_AA.p8");
    LoopbackHttp peer;
    peer.answer("/3/device/", LoopbackHttp::Reply{200, "ignored"});
    ScopedEnv url("VESK_APNS_URL", peer.base().toUtf8());
    for (const QString& env : {QStringLiteral("production"), QStringLiteral("development"), QString()}) {
        const APNs::Result result = push("0a1b2c", env);
        EXPECT_TRUE(result.ok) << env.toStdString() << ": " << result.reason.value_or("").toStdString();
        EXPECT_FALSE(result.reason);
        EXPECT_FALSE(result.dead);
    }
    ASSERT_EQ(peer.requests.size(), 3);
    const LoopbackHttp::Request& request = peer.requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url.path(), "/3/device/0a1b2c");
    EXPECT_EQ(request.headers.value("authorization"), "bearer " + APNs::token().token.value_or("").toUtf8());
    EXPECT_EQ(request.headers.value("apns-topic"), "com.dunmarra.olvek.voip");
    EXPECT_EQ(request.headers.value("apns-push-type"), "voip");
    EXPECT_EQ(request.headers.value("apns-priority"), "10");
    EXPECT_EQ(request.headers.value("apns-expiration"), "0");
    // Only the client's own headers beside those five (it names a content type itself).
    for (const QByteArray& name : request.headers.keys())
        EXPECT_TRUE(name.startsWith("apns-") || name == "authorization" || name == "content-type" || name == "content-length" ||
                    name == "host" || name == "connection" || name == "accept-encoding" || name == "accept-language" ||
                    name == "user-agent")
            << name.constData();
    EXPECT_EQ(request.body, "{\"call\":\"abc\",\"from\":\"Mirel\",\"mac\":\"Desk\",\"t\":\"call\"}");
    // One token signed all three.
    EXPECT_EQ(peer.requests[2].headers.value("authorization"), request.headers.value("authorization"));
}

TEST(APNs, RepliesGiveTheirReasonAndWhetherTheTokenIsDead)
{
    Keys keys;
    keys.add("AuthKey_AA.p8");
    LoopbackHttp peer;
    ScopedEnv url("VESK_APNS_URL", peer.base().toUtf8());
    struct Case {
        int status;
        QByteArray body;
        QString reason;
        bool dead;
    } cases[] = {
        {410, "{\"reason\":\"Unregistered\"}", "Unregistered", true},
        {410, "", "HTTP 410", true},
        {400, "{\"reason\":\"BadDeviceToken\"}", "BadDeviceToken", true},
        {400, "{\"reason\":\"DeviceTokenNotForTopic\"}", "DeviceTokenNotForTopic", true},
        {403, "{\"reason\":\"InvalidProviderToken\"}", "InvalidProviderToken", false},
        {403, "{\"reason\":\"badDeviceToken\"}", "badDeviceToken", false},
        {500, "", "HTTP 500", false},
        {503, "<html>busy</html>", "HTTP 503", false},
        {400, "{\"reason\":7}", "HTTP 400", false},
    };
    for (const Case& c : cases) {
        peer.answer("/3/device/", LoopbackHttp::Reply{c.status, c.body});
        const APNs::Result result = push();
        EXPECT_FALSE(result.ok) << c.status;
        EXPECT_EQ(result.reason.value_or("-"), c.reason) << c.status << c.body.constData();
        EXPECT_EQ(result.dead, c.dead) << c.status << c.body.constData();
    }
}

// A reply is read up to 64 KB: a longer one fails the push without being kept.
TEST(APNs, AnOverlongReplyIsAFailureNotAReason)
{
    Keys keys;
    keys.add("AuthKey_AA.p8");
    LoopbackHttp peer;
    ScopedEnv url("VESK_APNS_URL", peer.base().toUtf8());
    peer.answer("/3/device/", LoopbackHttp::Reply{400, "{\"reason\":\"" + QByteArray(70000, 'x') + "\"}"});
    const APNs::Result result = push();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason.value_or(""), "the reply was longer than 65536 bytes");
    EXPECT_FALSE(result.dead);
}

TEST(APNs, ADeviceTokenThatMakesNoAddressIsDeadWithoutARequestOrAToken)
{
    Keys keys;  // no key: a signed token would fail first
    LoopbackHttp peer;
    ScopedEnv url("VESK_APNS_URL", peer.base().toUtf8());
    for (const QString& device : {QStringLiteral("ab cd"), QStringLiteral("%zz"), QStringLiteral("a\nb")}) {
        const APNs::Result result = push(device);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason.value_or(""), "bad token") << device.toStdString();
        EXPECT_TRUE(result.dead);
    }
    EXPECT_TRUE(peer.requests.isEmpty());
}

TEST(APNs, APeerThatIsNotThereIsATransportFailure)
{
    Keys keys;
    keys.add("AuthKey_AA.p8");
    quint16 closed = 0;
    {
        LoopbackHttp gone;
        closed = gone.port();
    }
    ScopedEnv url("VESK_APNS_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(closed));
    const APNs::Result result = push();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.value_or("").isEmpty());
    EXPECT_FALSE(result.reason.value_or("").startsWith("HTTP "));
    EXPECT_FALSE(result.dead);
}

// An empty VESK_APNS_URL is no address: with it every token would read as "bad
// token" and be forgotten as dead. It counts as unset.
TEST(APNs, AnEmptyAddressVariableCountsAsUnset)
{
    Keys keys;  // no key: the send stops at the token, before any network
    ScopedEnv url("VESK_APNS_URL", "");
    const APNs::Result result = push();
    EXPECT_EQ(result.reason.value_or(""), APNs::missingKeyText());
    EXPECT_FALSE(result.dead);
}
