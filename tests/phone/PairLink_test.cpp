// The routes a phone is given, the pair link that carries them with the code,
// and the QR picture of the link, read back by a real QR decoder.
#include "phone/Olvek.h"

#include "FakeComputerName.h"
#include "FakeTailscale.h"
#include "app/Flavor.h"
#include "base/Base64Url.h"
#include "base/Json.h"
#include "base/Proc.h"
#include "phone/QR.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/ScopedEnv.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Follows a pairing from the routes to the picture: routes() asks the tailnet and the relay,
// pairURL() packs routes, code, expiry and computer name into a base64url payload, and QR::image()
// draws the link. A fake Tailscale decides whether there is a tailnet route, and a relay double
// supplies the other. A link needs both a code and at least one route, so newCode() comes before
// pairURL(). The routes last found are remembered and offered again in later replies.
const QJsonObject tailnetPairLink{{"kind", "tailnet"}, {"url", "https://studio.tail5ca7.ts.net"}};

// Takes all that follows "&p=", so p must be the last parameter of the link. The raw bytes are
// handed out too, because parsed JSON no longer shows how a number was written.
QJsonObject payloadOf(const QString& link, QByteArray* raw = nullptr)
{
    const QString p = link.mid(link.indexOf("&p=") + 3);
    const QByteArray bytes = Base64Url::decode(p).value_or("");
    if (raw) *raw = bytes;
    return Json::parseObject(bytes).value_or(QJsonObject());
}

}  // namespace

TEST(PairLink, RoutesComeFromTheTailnetAndTheRelay)
{
    FakeTailscale tailscale;
    Olvek olvek(TestHome::dataFolder() + "/olvek");
    tailscale.running();
    OlvekPairing::Routes found = QCoro::waitFor(olvek.pairing().routes());
    EXPECT_EQ(found.list, QJsonArray{tailnetPairLink});
    EXPECT_FALSE(found.problem.has_value());

    // A relay route alone hides the tailnet's problem.
    const QJsonObject relay{{"kind", "broker"}, {"url", "https://relay.example"}, {"mac_id", "m"}, {"mac_key", "k"}};
    struct Relay : PhoneSides::OffRelay {
        QJsonObject given;
        std::optional<QJsonObject> route() override { return given; }
    } relaySide;
    relaySide.given = relay;
    PhoneSides sides = PhoneSides::off();
    sides.relay = &relaySide;
    olvek.setSides(sides);
    // The tailnet comes first, then the relay. The order matters to the phone's single "route",
    // which is the first of the list.
    EXPECT_EQ(QCoro::waitFor(olvek.pairing().routes()).list, (QJsonArray{tailnetPairLink, relay}));
    tailscale.answer(R"({"BackendState":"Stopped"})", "");
    found = QCoro::waitFor(olvek.pairing().routes());
    EXPECT_EQ(found.list, QJsonArray{relay});
    EXPECT_FALSE(found.problem.has_value());

    // With the relay gone too there is no route left, and now the tailnet's problem is reported,
    // with the state Tailscale gave in brackets.
    olvek.setSides(PhoneSides::off());
    found = QCoro::waitFor(olvek.pairing().routes());
    EXPECT_TRUE(found.list.isEmpty());
    EXPECT_TRUE(found.problem.value_or("").startsWith("Tailscale is off on your computer (Stopped)"));
}

TEST(PairLink, TheLinkCarriesCodeExpiryNameAndRoutes)
{
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(1772442000900));
    FakeComputerName name("Studio");
    Olvek olvek(TestHome::dataFolder() + "/olvek");
    EXPECT_FALSE(olvek.pairing().pairURL(QJsonArray{tailnetPairLink}).has_value());  // no code yet
    olvek.pairing().newCode();
    // There is a code now, but a link without any route isn't made either.
    EXPECT_FALSE(olvek.pairing().pairURL(QJsonArray()).has_value());

    const QJsonObject second{{"kind", "broker"}, {"url", "https://r/x?y"}};
    const QString link = olvek.pairing().pairURL(QJsonArray{tailnetPairLink, second}).value_or("");
    EXPECT_TRUE(link.startsWith("dunmarra-olvek://pair?v=1&p=")) << link.toStdString();
    const QString p = link.mid(QStringLiteral("dunmarra-olvek://pair?v=1&p=").size());
    // The URL alphabet of base64, without "=" at the end, so the payload needs no escaping in the
    // link.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]+$").match(p).hasMatch()) << p.toStdString();
    QByteArray raw;
    const QJsonObject payload = payloadOf(link, &raw);
    EXPECT_EQ(payload.keys(), (QStringList{"code", "exp", "mac", "route", "routes"}));
    // The first route stands in the payload twice, once alone and once at the head of the list.
    EXPECT_EQ(payload.value("route"), payload.value("routes").toArray().first());
    EXPECT_EQ(payload.value("routes").toArray(), (QJsonArray{tailnetPairLink, second}));
    EXPECT_EQ(payload.value("code").toString(), olvek.pairing().code()->value);
    EXPECT_EQ(payload.value("mac").toString(), "Studio");
    // Whole seconds, written as an integer: 1772442000.9 + 600 → 1772442600.
    EXPECT_TRUE(raw.contains("\"exp\":1772442600,")) << raw.constData();

    // An expired code still makes a link.
    clock.advance(601);
    EXPECT_TRUE(olvek.pairing().pairURL(QJsonArray{tailnetPairLink}).has_value());
}

TEST(PairLink, TheSchemeFollowsTheEdition)
{
    EXPECT_EQ(OlvekPairing::scheme(), "dunmarra-olvek");
    ScopedEnv edition("VESK_FLAVOR", "ostrilla");
    // The edition is remembered once it has been read, so each change of the variable needs a
    // reset before it shows.
    Flavor::resetForTesting();
    EXPECT_EQ(OlvekPairing::scheme(), "quindle-olvek");
    // An edition that isn't known gets the same scheme as none at all.
    ScopedEnv other("VESK_FLAVOR", "tavlin");
    Flavor::resetForTesting();
    EXPECT_EQ(OlvekPairing::scheme(), "dunmarra-olvek");
    // Forgets the edition read from this test's variable, so it can't carry over into another
    // test.
    Flavor::resetForTesting();
}

TEST(PairLink, TheQrPictureReadsBackAsTheLink)
{
    const QString reader = QStandardPaths::findExecutable("zbarimg");
    ASSERT_FALSE(reader.isEmpty()) << "zbarimg (zbar-tools) is needed; scripts/setup installs it";
    Olvek olvek(TestHome::dataFolder() + "/olvek");
    olvek.pairing().newCode();
    const QString link = olvek.pairing().pairURL(QJsonArray{tailnetPairLink}).value_or("");
    const auto picture = QR::image(link, 440);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width(), 440);
    EXPECT_EQ(picture->height(), 440);
    // Hard edges: only black and white.
    for (int y = 0; y < picture->height(); y += 7)
        for (int x = 0; x < picture->width(); x += 7) {
            // Samples every seventh pixel in both directions. Smoothed edges would show up as
            // greys.
            const QRgb c = picture->pixel(x, y);
            EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x << "," << y;
        }
    // The decoder is a separate program and needs the picture as a file.
    const QString file = Render::save(*picture, "pair-link-qr");
    ASSERT_FALSE(file.isEmpty());
    ProcOptions options;
    options.timeoutMs = 60000;
    // --raw prints the text without the code type in front, and -q leaves out the summary, so the
    // output can be compared as a whole.
    const ProcResult got = QCoro::waitFor(Proc::run(reader, {"--raw", "-q", file}, options));
    EXPECT_EQ(got.exitCode, 0) << got.err.toStdString();
    // zbarimg ends each code it finds with a line break, so this also means that it found exactly
    // one.
    EXPECT_EQ(got.out, link + "\n");
    EXPECT_FALSE(QR::image(link, 0).has_value());
    EXPECT_FALSE(QR::image(QString(8000, 'x'), 400).has_value());  // more than any code holds
}

TEST(PairLink, PairingAndHelloReportTheRoutesLastFound)
{
    FakeTailscale tailscale;
    tailscale.running();
    Olvek olvek(TestHome::dataFolder() + "/olvek");
    olvek.pairing().newCode();
    // Nothing has asked for routes yet, so the pairing request must look them up itself. It also
    // leaves them in lastRoutes(), from which hello can answer later.
    const HttpReply paired = QCoro::waitFor(olvek.requests().handle("POST", "/olvek/pair", {}, std::nullopt,
                                                         "{\"code\":\"" + olvek.pairing().code()->value.toUtf8() + "\"}"));
    const QJsonObject body = Json::parseObject(paired.body).value_or(QJsonObject());
    EXPECT_EQ(body.value("routes").toArray(), QJsonArray{tailnetPairLink});
    EXPECT_EQ(body.value("route").toObject(), tailnetPairLink);
    EXPECT_EQ(olvek.pairing().lastRoutes(), QJsonArray{tailnetPairLink});

    // Tailscale goes off: hello still offers the routes found before.
    tailscale.answer(R"({"BackendState":"Stopped"})", "");
    const QString token = body.value("token").toString();
    const QJsonObject hello =
        Json::parseObject(QCoro::waitFor(olvek.requests().handle("GET", "/olvek/hello", {}, token, {})).body).value_or(QJsonObject());
    EXPECT_EQ(hello.value("routes").toArray(), QJsonArray{tailnetPairLink});
    EXPECT_EQ(hello.value("route").toObject(), tailnetPairLink);
}
