// The phone interface over the registry: pairing, the token check and every route.
#include "phone/Olvek.h"

#include "FakeComputerName.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "base/Files.h"
#include "base/Json.h"
#include "phone/OlvekReply.h"
#include "phone/PhoneTalk.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/LogLines.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Sends requests through the registry's handler in process, with method, path, query, bearer token
// and body, and compares the replies with exact JSON. The shared fixture puts the registry under a
// fake clock and a fake computer name, with its folder in the test home. Pairing comes first in a
// test that needs a known phone, because the token it returns must go with the later requests.
// Effects are then looked for in the devices in memory, in devices.json and in the log. The relay,
// the ringer and the call side are doubles handed over with setSides.
const QString calls = QStringLiteral("Calls are off on your computer: ");

// Member order matters. The clock and the name stand before the registry, so it is built under the
// fakes and destroyed while they still exist; folder stands before it too, because the registry's
// initializer reads it.
struct PhoneOlvek {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
    FakeComputerName name{QStringLiteral("Studio")};
    QString folder = TestHome::dataFolder() + QStringLiteral("/olvek-test");
    std::unique_ptr<Olvek> olvek = std::make_unique<Olvek>(folder);

    // An absent bearer means that no token is sent, while a string goes along as it is, even a
    // wrong one. waitFor runs the coroutine to its end, so a test can read the reply on the next
    // line.
    HttpReply ask(const QString& method, const QString& path, const std::optional<QString>& bearer, const QByteArray& body = {},
                  const QMap<QString, QString>& query = {})
    {
        return QCoro::waitFor(olvek->requests().handle(method, path, query, bearer, body));
    }
    // The extra text is pasted in right after the code's closing quote, so it must be empty or
    // begin with a comma: `,"device_name":"Old"` turns {"code":"c"} into
    // {"code":"c","device_name":"Old"}.
    HttpReply pairWith(const QString& code, const QString& extra = {})
    {
        return ask("POST", "/olvek/pair", std::nullopt, ("{\"code\":\"" + code + "\"" + extra + "}").toUtf8());
    }
    // A paired phone's token.
    QString pair(const QString& extra = {})
    {
        // A fresh code each time lets a test pair several phones; the code of the pairing before
        // is already spent.
        olvek->pairing().newCode();
        const HttpReply reply = pairWith(olvek->pairing().code()->value, extra);
        // The ASSERT macros need a function that returns nothing, so a refused pairing is reported
        // here and the test goes on, with an empty token if the body has none.
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        return body(reply).value("token").toString();
    }
    // A body that isn't a JSON object becomes an empty one, so a bad reply fails the comparisons
    // that follow instead of stopping the test run.
    static QJsonObject body(const HttpReply& reply) { return Json::parseObject(reply.body).value_or(QJsonObject()); }
    // Reads the disk anew at each call and so shows what was saved, which can lag behind
    // devices(). A missing or unreadable file counts as an empty list.
    QJsonArray file() const { return Json::parseArray(Files::read(folder + "/devices.json").value_or("")).value_or(QJsonArray()); }
};

// The whole object is compared, so an additional key fails too. Without a message argument the
// body must be just {"error": code}.
void expectError(const HttpReply& reply, int status, const char* code, const std::optional<QString>& message = {})
{
    EXPECT_EQ(reply.status, status) << reply.body.constData();
    EXPECT_EQ(reply.contentType, "application/json");
    QJsonObject expected{{"error", code}};
    if (message) expected.insert("message", *message);
    EXPECT_EQ(PhoneOlvek::body(reply), expected) << reply.body.constData();
}

}  // namespace

TEST(Olvek, PairingGivesAnIdATokenAndStoresOnlyItsHash)
{
    PhoneOlvek p;
    p.olvek->pairing().newCode();
    // The code is read before the request goes out, since a successful pairing leaves code()
    // empty.
    const HttpReply reply = p.pairWith(p.olvek->pairing().code()->value, R"(,"device_name":"Anna's phone")");
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    const QJsonObject body = PhoneOlvek::body(reply);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(body.value("device_id").toString()).hasMatch());
    const QString token = body.value("token").toString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(token).hasMatch()) << token.toStdString();
    EXPECT_EQ(body.value("mac").toString(), "Studio");
    // toArray and toObject give empty results for a missing key as well, so these two checks hold
    // whether the routes are sent empty or left out.
    EXPECT_EQ(body.value("routes").toArray(), QJsonArray());
    EXPECT_EQ(body.value("route").toObject(), QJsonObject());
    EXPECT_EQ(body.value("mirel").toObject(), OlvekReply::mirelJSON());
    // The code is spent.
    EXPECT_FALSE(p.olvek->pairing().code().has_value());

    const QJsonArray file = p.file();
    ASSERT_EQ(file.size(), 1);
    const QJsonObject record = file.first().toObject();
    // keys() comes sorted by name, so the expected list is alphabetical. voip and voip_env are
    // absent until the phone sends a push token.
    EXPECT_EQ(record.keys(), (QStringList{"device_id", "device_name", "last_seen", "paired_at", "token_sha256"}));
    EXPECT_EQ(record.value("token_sha256").toString(), Olvek::sha256(token));
    EXPECT_EQ(record.value("device_name").toString(), "Anna's phone");
    EXPECT_EQ(record.value("paired_at").toDouble(), double(p.clock.now().toSecsSinceEpoch()));
    // Searches the raw bytes, so the plain token would be found under whatever key it was written.
    EXPECT_FALSE(Files::read(p.folder + "/devices.json")->contains(token.toUtf8()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(p.folder + "/devices.json").constData(), &info), 0);
    // The mask drops the file type bits from st_mode. What is left must be 0600: the owner may
    // read and write, and nobody else may do either.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(TestHome::logLines("olvek: ").contains("olvek: paired Anna's phone"));

    // A fresh registry reads the same phone back.
    Olvek again(p.folder);
    ASSERT_EQ(again.devices().size(), 1);
    EXPECT_EQ(again.devices().first(), p.olvek->devices().first());
}

TEST(Olvek, PairingCodesAreSpentOnceAndLastTenMinutes)
{
    PhoneOlvek p;
    // No code has been made yet, so the answer is unknown rather than expired.
    EXPECT_EQ(p.pairWith("0123").status, 403);
    expectError(p.pairWith("0123"), 403, "code_unknown");

    p.olvek->pairing().newCode();
    const QString first = p.olvek->pairing().code()->value;
    // 32 hex digits, which is 16 bytes.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(first).hasMatch());
    p.olvek->pairing().newCode();
    expectError(p.pairWith(first), 403, "code_unknown");  // replaced

    const QString second = p.olvek->pairing().code()->value;
    // 599 seconds is the last whole second at which a code works. Further down, an age of exactly
    // 600 is already expired, so the limit itself doesn't count as valid.
    p.clock.advance(599);
    EXPECT_EQ(p.pairWith(second).status, 200);
    // After a success code() is empty, yet the same code gets code_used and not code_unknown, so
    // the spent code must be remembered separately.
    expectError(p.pairWith(second), 403, "code_used");

    p.olvek->pairing().newCode();
    const QString third = p.olvek->pairing().code()->value;
    p.clock.advance(600);
    expectError(p.pairWith(third), 403, "code_expired");
    EXPECT_TRUE(p.olvek->pairing().code().has_value());  // an old code stays until a new one comes
}

TEST(Olvek, PairingBodiesAndNames)
{
    PhoneOlvek p;
    // A code that isn't a string, text that isn't JSON, an array and an empty body. No code exists
    // in this test, so a 400 in place of 403 shows that the body is judged before the code is
    // looked up.
    for (const QByteArray& body : {QByteArray(R"({"code": 5})"), QByteArray("not json"), QByteArray("[\"code\"]"), QByteArray()})
        expectError(p.ask("POST", "/olvek/pair", std::nullopt, body), 400, "bad_request");

    // Three phones with three kinds of name: 80 characters are cut to 64, while a missing name and
    // a number both become "iPhone". The list keeps the order of pairing, which the indexes below
    // rely on.
    p.pair(",\"device_name\":\"" + QString(80, 'n') + "\"");
    p.pair();
    p.pair(",\"device_name\":7");
    ASSERT_EQ(p.olvek->devices().size(), 3);
    EXPECT_EQ(p.olvek->devices().at(0).device_name, QString(64, 'n'));
    EXPECT_EQ(p.olvek->devices().at(1).device_name, "iPhone");
    EXPECT_EQ(p.olvek->devices().at(2).device_name, "iPhone");
}

TEST(Olvek, ARelayIdentityInThePairingIsHandedOnButNeverUndoesIt)
{
    PhoneOlvek p;
    QStringList registered;
    struct Relay : PhoneSides::OffRelay {
        // A local struct can't use the variables of the function around it, so it gets a pointer
        // to the list, set before the first request.
        QStringList* registered = nullptr;
        bool admit(const QString& id, const QString& key, const QString& device) override
        {
            *registered << id + "|" + key + "|" + device;
            // The relay refuses the phone, yet pair() still expects status 200: its answer has no
            // say in the pairing.
            return false;
        }
    } relay;
    relay.registered = &registered;
    PhoneSides sides = PhoneSides::off();
    sides.relay = &relay;
    p.olvek->setSides(sides);
    p.pair(R"(,"dezuredadur":{"id":"I","key":"K"})");
    ASSERT_EQ(registered.size(), 1);
    EXPECT_EQ(registered.first(), "I|K|" + p.olvek->devices().first().device_id);
    // Without a key the identity is incomplete. The relay isn't asked, so the count stays at 1,
    // but the phone is paired and becomes the second device.
    p.pair(R"(,"dezuredadur":{"id":"I"})");
    EXPECT_EQ(registered.size(), 1);
    EXPECT_EQ(p.olvek->devices().size(), 2);
}

TEST(Olvek, EveryRouteButPairingNeedsAKnownToken)
{
    PhoneOlvek p;
    const QString token = p.pair();
    // The token is checked before the path, so an unknown path gives 401 as well and not 404. A
    // GET on /olvek/pair is refused too, since the exception for pairing belongs to POST.
    for (const char* path : {"/olvek/hello", "/olvek/nowhere", "/olvek/pair", "/olvek/"}) {
        expectError(p.ask("GET", path, std::nullopt), 401, "unpaired", QStringLiteral("This iPhone was removed on your computer."));
        expectError(p.ask("GET", path, QStringLiteral("0000")), 401, "unpaired", QStringLiteral("This iPhone was removed on your computer."));
    }
    // With a known token the path and method decide. Pairing and push exist as POST routes, so a
    // GET on them is as unknown as /olvek/nowhere.
    expectError(p.ask("GET", "/olvek/nowhere", token), 404, "not_found");
    expectError(p.ask("GET", "/olvek/pair", token), 404, "not_found");
    expectError(p.ask("GET", "/olvek/push", token), 404, "not_found");
    EXPECT_EQ(p.ask("GET", "/olvek/mirel", token).status, 200);
}

TEST(Olvek, HelloSaysWhatThisComputerOffers)
{
    PhoneOlvek p;
    const QString token = p.pair();
    const HttpReply off = p.ask("GET", "/olvek/hello", token);
    ASSERT_EQ(off.status, 200);
    const QJsonObject hello = PhoneOlvek::body(off);
    // The full set of keys while calls are off. "problem" is there because of that, and "routes"
    // is missing because none were found.
    EXPECT_EQ(hello.keys(), (QStringList{"mac", "mirel", "ok", "problem", "protocol", "ready", "ring", "text_turns", "tromble"}));
    EXPECT_EQ(hello.value("ok"), true);
    EXPECT_EQ(hello.value("protocol"), 1);
    EXPECT_EQ(hello.value("mac"), "Studio");
    EXPECT_EQ(hello.value("mirel"), Mirel::name());
    EXPECT_EQ(hello.value("ready"), false);
    EXPECT_EQ(hello.value("ring"), false);
    EXPECT_EQ(hello.value("text_turns"), true);
    EXPECT_EQ(hello.value("tromble"), OlvekReply::version());
    // Start and end are checked apart, so the text between them, before the settings path, is left
    // open.
    EXPECT_TRUE(hello.value("problem").toString().startsWith(calls));
    EXPECT_TRUE(hello.value("problem").toString().endsWith(" › Settings › Features › Calls with Mirel."));

    // The switch is turned after the registry was built, and the next hello already reports it, so
    // it is read while a request is answered.
    Features::set(Feature::phone, true);
    ASSERT_TRUE(Features::on(Feature::phone));
    const QJsonObject on = PhoneOlvek::body(p.ask("GET", "/olvek/hello", token));
    EXPECT_EQ(on.value("ready"), true);
    EXPECT_FALSE(on.contains("problem"));
    EXPECT_FALSE(on.contains("routes"));
}

TEST(Olvek, MirelsLookIsClampedIntoTheTable)
{
    PhoneOlvek p;
    const QString token = p.pair();
    // A stored look outside the table takes the nearest end: 9 gives moon.stars.fill in purple and
    // -3 gives sparkles in indigo. 1 and 2 lie within the table and are used as they are.
    const struct {
        qint64 stored;
        const char* symbol;
        const char* color;
    } cases[] = {{9, "moon.stars.fill", "purple"}, {-3, "sparkles", "indigo"}, {1, "leaf.fill", "green"}, {2, "star.fill", "pink"}};
    // The fraction is dropped, not rounded: 1772441999.75 is sent as 1772441999, where rounding
    // would give 1772442000.
    Defaults::shared().set(Mirel::updatedKey, 1772441999.75);
    for (const auto& c : cases) {
        Defaults::shared().set(Mirel::lookKey, c.stored);
        const QJsonObject mirel = PhoneOlvek::body(p.ask("GET", "/olvek/mirel", token));
        EXPECT_EQ(mirel.value("look").toObject(), (QJsonObject{{"symbol", c.symbol}, {"color", c.color}})) << c.stored;
        EXPECT_EQ(mirel.value("avatar"), "/olvek/mirel/avatar.png");
        EXPECT_EQ(mirel.value("updated").toInteger(), 1772441999);
        EXPECT_EQ(mirel.value("name"), "Mirel");
    }
    // A stored name of 40 characters is cut to 32. Until this line no name was set, so the loop
    // saw the default.
    Defaults::shared().set(Mirel::nameKey, QString(40, 'z'));
    EXPECT_EQ(OlvekReply::mirelJSON().value("name").toString(), QString(32, 'z'));
}

TEST(Olvek, TheAvatarIsDrawnWhenMissingAndServedAsPng)
{
    PhoneOlvek p;
    const QString token = p.pair();
    // With the file gone the route has to draw the picture itself. The comparison with the file
    // further down shows that the drawing is also saved.
    QFile::remove(Mirel::avatarFile());
    const HttpReply reply = p.ask("GET", "/olvek/mirel/avatar.png", token);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "image/png");
    // The eight bytes that open every PNG file.
    EXPECT_TRUE(reply.body.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(reply.body, Files::read(Mirel::avatarFile()).value_or(""));
    EXPECT_EQ(QImage::fromData(reply.body).width(), Mirel::avatarSide);
}

TEST(Olvek, PushTokensAreCheckedStoredAndCleared)
{
    PhoneOlvek p;
    const QString token = p.pair();
    const QString upper = QString(64, 'A');
    // The token is sent in capitals and kept in lower case. No env is given, so it counts as
    // production.
    const HttpReply stored = p.ask("POST", "/olvek/push", token, ("{\"voip\":\"" + upper + "\"}").toUtf8());
    EXPECT_EQ(PhoneOlvek::body(stored), (QJsonObject{{"ok", true}}));
    EXPECT_EQ(p.olvek->devices().first().voip, QString(64, 'a'));
    EXPECT_EQ(p.olvek->devices().first().voip_env, "production");
    EXPECT_EQ(p.file().first().toObject().value("voip").toString(), QString(64, 'a'));

    // "abc" is made of hex digits and fails on its length; the next body is long enough and fails
    // on the letter g. Both get the same message.
    expectError(p.ask("POST", "/olvek/push", token, R"({"voip":"abc"})"), 400, "bad_request", QStringLiteral("voip isn't a hex token"));
    expectError(p.ask("POST", "/olvek/push", token, ("{\"voip\":\"" + QString(40, 'g') + "\"}").toUtf8()), 400, "bad_request",
                QStringLiteral("voip isn't a hex token"));
    expectError(p.ask("POST", "/olvek/push", token, "[]"), 400, "bad_request");
    // The three refused requests have left the stored token as it was.
    EXPECT_EQ(p.olvek->devices().first().voip, QString(64, 'a'));

    EXPECT_EQ(p.ask("POST", "/olvek/push", token, ("{\"voip\":\"" + QString(32, '1') + "\",\"env\":\"development\"}").toUtf8()).status, 200);
    EXPECT_EQ(p.olvek->devices().first().voip_env, "development");

    // A voip that isn't a string clears the push token. The env sent along is ignored and cleared
    // with it, so no environment stays without a token.
    EXPECT_EQ(p.ask("POST", "/olvek/push", token, R"({"voip":42,"env":"development"})").status, 200);
    EXPECT_FALSE(p.olvek->devices().first().voip.has_value());
    EXPECT_FALSE(p.olvek->devices().first().voip_env.has_value());
    // Cleared values are left out of the record instead of being written as null.
    EXPECT_FALSE(p.file().first().toObject().contains("voip"));
    EXPECT_FALSE(p.file().first().toObject().contains("voip_env"));

    // One line for each accepted request and none for the refused ones. The pairing's own line
    // begins "olvek: paired" and so doesn't match the prefix.
    EXPECT_EQ(TestHome::logLines("olvek: iPhone "), (QStringList{"olvek: iPhone can be rung (production)",
                                                                "olvek: iPhone can be rung (development)",
                                                                "olvek: iPhone stopped pushes"}));
}

TEST(Olvek, DeclineAndCallRoutesFollowThePhoneSwitch)
{
    PhoneOlvek p;
    const QString token = p.pair();
    QStringList declined;
    struct Ringer : PhoneSides::OffRinger {
        // Points at the test's list, which a local struct can't reach by name. An entry is written
        // as call, reason, device, which isn't the order of the parameters.
        QStringList* seen = nullptr;
        void declined(const QString& call, const QString& device, const QString& why) override
        {
            *seen << call + "|" + why + "|" + device;
        }
    } ringer;
    ringer.seen = &declined;
    PhoneSides sides = PhoneSides::off();
    sides.ringer = &ringer;
    p.olvek->setSides(sides);
    const QString id = p.olvek->devices().first().device_id;

    // Calls off: every call route is not ready, even the end; a decline still counts.
    for (const char* path : {"/olvek/call/end", "/olvek/call/start", "/olvek/call/turn"})
        expectError(p.ask("POST", path, token), 503, "not_ready", OlvekReply::callsOff());
    // Neither call nor reason is given, so the ringer hears an empty call and the reason
    // "declined".
    EXPECT_EQ(PhoneOlvek::body(p.ask("POST", "/olvek/call/decline", token)), (QJsonObject{{"ok", true}}));
    p.ask("POST", "/olvek/call/decline", token, {}, {{"call", "c7"}, {"reason", "missed"}});
    // The reason is compared with its case: "missed" is passed on, while "Missed" counts as an
    // ordinary "declined".
    p.ask("POST", "/olvek/call/decline", token, {}, {{"call", "c8"}, {"reason", "Missed"}});
    EXPECT_EQ(declined, (QStringList{"|declined|" + id, "c7|missed|" + id, "c8|declined|" + id}));

    // Calls on: the end is answered here and traced; the rest goes to the call side.
    Features::set(Feature::phone, true);
    EXPECT_EQ(PhoneOlvek::body(p.ask("POST", "/olvek/call/end", token)), (QJsonObject{{"ok", true}}));
    EXPECT_TRUE(Files::read(PhoneTalk::traceFile()).value_or("").endsWith("  mac   call ended (Olvek)\n"));
    // "not found" with a space isn't the registry's own "not_found". It shows that the request got
    // as far as the call side, which is still the one from PhoneSides::off().
    expectError(p.ask("POST", "/olvek/call/turn", token), 404, "not found");

    struct Busy : PhoneSides::OffCall {
        QStringList asked;
        // Starts with a value, so an empty reason at the end proves that setCallReason was called
        // with none.
        std::optional<QString> reason = QStringLiteral("unset");
        void setCallReason(std::optional<QString> r) override { reason = r; }
        QCoro::Task<HttpReply> handle(QString method, QString path, QMap<QString, QString>, QByteArray) override
        {
            asked << method + " " + path;
            // The double answers busy with status 200. The registry must turn that into 409 and
            // still pass the body on unchanged, including the key it doesn't know.
            co_return HttpReply{200, QStringLiteral("application/json; charset=utf-8"), QByteArrayLiteral("{\"error\":\"busy\",\"x\":1}")};
        }
    } call;
    sides.call = &call;
    p.olvek->setSides(sides);
    // The phone's /olvek/call/start reaches the call side as /talk/greet, with the method kept.
    const HttpReply busy = p.ask("GET", "/olvek/call/start", token);
    EXPECT_EQ(busy.status, 409);
    EXPECT_EQ(busy.body, "{\"error\":\"busy\",\"x\":1}");
    EXPECT_FALSE(call.reason.has_value());
    EXPECT_EQ(call.asked, (QStringList{"GET /talk/greet"}));
}

TEST(Olvek, RemovingADeviceEndsItsToken)
{
    PhoneOlvek p;
    const QString token = p.pair(R"(,"device_name":"Old")");
    const QString other = p.pair();
    // The request names no device: the token alone decides which phone is removed.
    EXPECT_EQ(PhoneOlvek::body(p.ask("DELETE", "/olvek/device", token)), (QJsonObject{{"ok", true}}));
    expectError(p.ask("GET", "/olvek/hello", token), 401, "unpaired", QStringLiteral("This iPhone was removed on your computer."));
    // The other phone's token works on, and its record is the one left in the file.
    EXPECT_EQ(p.ask("GET", "/olvek/mirel", other).status, 200);
    EXPECT_EQ(p.file().size(), 1);
    EXPECT_TRUE(TestHome::logLines("olvek: ").contains("olvek: removed Old"));
}

TEST(Olvek, LastSeenReachesTheFileAtMostOnceAMinute)
{
    PhoneOlvek p;
    const QString token = p.pair();
    const double paired = p.file().first().toObject().value("last_seen").toDouble();
    // Five seconds after pairing the next request is saved at once, so the pairing itself doesn't
    // start the minute of waiting.
    p.clock.advance(5);
    const double first = double(p.clock.now().toSecsSinceEpoch());
    // Ten requests at 0, 3, up to 27 seconds after the first. Memory follows to first + 27, while
    // the file keeps first.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(p.ask("GET", "/olvek/mirel", token).status, 200);
        p.clock.advance(3);
    }
    EXPECT_NE(paired, first);
    EXPECT_EQ(p.file().first().toObject().value("last_seen").toDouble(), first);
    EXPECT_EQ(p.olvek->devices().first().last_seen, first + 27);
    // 61 seconds after the last save, so this request is written again.
    p.clock.set(QDateTime::fromSecsSinceEpoch(qint64(first) + 61));
    p.ask("GET", "/olvek/mirel", token);
    EXPECT_EQ(p.file().first().toObject().value("last_seen").toDouble(), first + 61);
}

TEST(Olvek, ABadRecordCostsOnlyItself)
{
    const QString folder = TestHome::dataFolder() + "/olvek-bad";
    QDir().mkpath(folder);
    // The one whole record. It has no voip, which is allowed.
    const QByteArray good = R"({"device_id":"a","token_sha256":"h","device_name":"A","paired_at":1,"last_seen":2})";
    const QByteArray noSeen = R"({"device_id":"b","token_sha256":"h","device_name":"B","paired_at":1})";
    // An optional field may be missing, but one of the wrong type costs the whole record, just as
    // the missing last_seen does in the record above.
    const QByteArray badVoip = R"({"device_id":"c","token_sha256":"h","device_name":"C","paired_at":1,"last_seen":2,"voip":5})";
    // The file must be in place before the registry is built, because it is loaded then.
    ASSERT_TRUE(Files::writeAtomic(folder + "/devices.json", "[" + good + "," + noSeen + "," + badVoip + "]"));
    Olvek olvek(folder);
    ASSERT_EQ(olvek.devices().size(), 1);
    EXPECT_EQ(olvek.devices().first().device_id, "a");
    EXPECT_FALSE(olvek.devices().first().voip.has_value());
    EXPECT_EQ(TestHome::logLines("olvek: skipped").size(), 2);
}

TEST(Olvek, AFileThatDoesNotParseIsKeptAsideBeforeTheFirstSave)
{
    PhoneOlvek p;
    const QString folder = TestHome::dataFolder() + "/olvek-broken";
    QDir().mkpath(folder);
    ASSERT_TRUE(Files::writeAtomic(folder + "/devices.json", "[{\"device_id\":"));
    // Replaces the fixture's registry with one that loads the broken file. The folder is changed
    // along with it, so that file() reads the right devices.json.
    p.olvek = std::make_unique<Olvek>(folder);
    p.folder = folder;
    EXPECT_TRUE(p.olvek->devices().isEmpty());
    // Loading alone sets nothing aside. The copy appears with the first save, which would
    // otherwise overwrite the old bytes.
    EXPECT_FALSE(QFileInfo::exists(folder + "/devices.json.bad"));
    p.pair();
    EXPECT_EQ(Files::read(folder + "/devices.json.bad").value_or(""), QByteArray("[{\"device_id\":"));
    EXPECT_EQ(p.file().size(), 1);
}

TEST(Olvek, SetPushForAnUnknownPhoneChangesNothing)
{
    PhoneOlvek p;
    p.pair();
    p.olvek->setPush(QString(32, 'a'), std::nullopt, "nobody");
    EXPECT_FALSE(p.olvek->devices().first().voip.has_value());
    // An environment that isn't known counts as production.
    p.olvek->setPush(QString(32, 'a'), QStringLiteral("sandbox"), p.olvek->devices().first().device_id);
    EXPECT_EQ(p.olvek->devices().first().voip_env, "production");
    // Removing one that is not there still rewrites the file and says so.
    Olvek::Device ghost;
    ghost.device_id = "ghost";
    ghost.device_name = "Ghost";
    p.olvek->remove(ghost);
    EXPECT_EQ(p.olvek->devices().size(), 1);
    EXPECT_TRUE(TestHome::logLines("olvek: ").contains("olvek: removed Ghost"));
}
