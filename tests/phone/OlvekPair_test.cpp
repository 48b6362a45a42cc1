// The pairing window's display-free model over a registry of its own.
#include "phone/OlvekPairModel.h"

#include "FakeComputerName.h"
#include "app/Features.h"
#include "base/Base64Url.h"
#include "base/Json.h"
#include "support/FakeClock.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"

#include <QTimeZone>
#include <QJsonArray>
#include <QUrlQuery>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Checks OlvekPairModel, which turns the registry's code and paired phones plus a route lookup
// into the texts, rows and panel of the pairing window. Each test builds a Pairing with its own
// registry and fake clock, calls load() to look up routes and get a code, and changes the state
// through pair(), the clock or the found routes before reading the model again. The phone feature
// is the exception: it is shared by the whole process.
const QJsonObject tailnet{{"kind", "tailnet"}, {"url", "https://desk.tail1234.ts.net"}};

// The lookup captures this and reads found when it runs, so a test changes found and then loads
// again. The model is declared last because it refers to the registry and its lookup uses the
// members above it.
struct Pairing {
    FakeClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::systemTimeZone())};
    FakeComputerName name{QStringLiteral("Desk")};
    Olvek olvek{TestHome::dataFolder() + QStringLiteral("/olvek-pair")};
    OlvekPairing::Routes found{QJsonArray{tailnet}, std::nullopt};
    int lookups = 0;
    OlvekPairModel model{olvek, [this]() -> QCoro::Task<OlvekPairing::Routes> {
                             ++lookups;
                             co_return found;
                         }};

    // The lookup is a coroutine, so the model may still be checking when its load() returns; this
    // waits until it is done.
    void load()
    {
        model.load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.checking(); }, 10000));
    }
    // Redeems the current code as a phone would and returns the token from the reply, or an empty
    // string if there is none. A live code must exist, as it is read unchecked. The extra text is
    // spliced in after the name, so it has to begin with a comma.
    QString pair(const QString& name, const QString& extra = {})
    {
        const HttpReply reply = QCoro::waitFor(olvek.requests().handle(
            "POST", "/olvek/pair", {}, std::nullopt,
            ("{\"code\":\"" + olvek.pairing().code()->value + "\",\"device_name\":\"" + name + "\"" + extra + "}").toUtf8()));
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        return Json::parseObject(reply.body).value_or(QJsonObject()).value("token").toString();
    }
};

// The link carries its payload as Base64url JSON in the query item p. Any step that fails ends in
// an empty object, so a bad link shows up as a mismatch.
QJsonObject payloadOf(const QString& link)
{
    const QString p = QUrlQuery(QUrl(link).query()).queryItemValue("p");
    return Json::parseObject(Base64Url::decode(p).value_or("")).value_or(QJsonObject());
}

}  // namespace

TEST(OlvekPairModel, LoadMakesACodeOnlyWhenNoneIsLive)
{
    Pairing p;
    EXPECT_TRUE(p.model.checking());
    EXPECT_EQ(p.model.panel().kind, OlvekPairModel::Panel::Kind::checking);
    EXPECT_FALSE(p.olvek.pairing().code());
    p.load();
    ASSERT_TRUE(p.olvek.pairing().code());
    const QString first = p.olvek.pairing().code()->value;
    // A code lasts ten minutes: made at 12:00, it works until 12:10.
    EXPECT_EQ(p.model.worksUntil(), "Works once, until 12:10 PM.");
    p.clock.advance(300);
    p.load();
    EXPECT_EQ(p.olvek.pairing().code()->value, first);
    EXPECT_EQ(p.lookups, 2);  // the routes are looked up every time
    // 300 and 301 seconds make 601, one past the ten minutes, so this load finds no live code and
    // makes another.
    p.clock.advance(301);
    p.load();
    EXPECT_NE(p.olvek.pairing().code()->value, first);
    // "New code" always makes one.
    const QString third = p.olvek.pairing().code()->value;
    p.model.newCode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.model.checking(); }, 10000));
    EXPECT_NE(p.olvek.pairing().code()->value, third);
}

TEST(OlvekPairModel, ThePanelShowsTheLinkOrWhyThereIsNone)
{
    Pairing p;
    p.load();
    OlvekPairModel::Panel panel = p.model.panel();
    ASSERT_EQ(panel.kind, OlvekPairModel::Panel::Kind::code);
    // The panel's link must be the very one the registry builds for the routes that were found.
    EXPECT_EQ(panel.link, p.olvek.pairing().pairURL(QJsonArray{tailnet}));
    EXPECT_EQ(payloadOf(*panel.link).value("routes").toArray(), QJsonArray{tailnet});

    // The simulator switch: only the loopback route, whatever was found.
    p.model.setSimulator(true);
    // The loopback route keeps the kind "tailnet". Switching needs no new lookup: the shown routes
    // and the link change at once.
    const QJsonArray loopback{QJsonObject{{"kind", "tailnet"}, {"url", "http://localhost:8787"}}};
    EXPECT_EQ(p.model.shownRoutes(), loopback);
    EXPECT_EQ(payloadOf(*p.model.panel().link).value("routes").toArray(), loopback);
    p.model.setSimulator(false);

    // A lookup that gives a reason has it shown word for word; one with neither routes nor a
    // reason gets the general text. Both replace the link although the code is still live.
    p.found = OlvekPairing::Routes{{}, QStringLiteral("Tailscale isn't running.")};
    p.load();
    panel = p.model.panel();
    EXPECT_EQ(panel.kind, OlvekPairModel::Panel::Kind::message);
    EXPECT_EQ(panel.text, "Tailscale isn't running.");
    p.found = OlvekPairing::Routes{};
    p.load();
    EXPECT_EQ(p.model.panel().text, "No address for this computer yet.");
}

TEST(OlvekPairModel, APairingWithTheShownCodeTurnsThePanelToPaired)
{
    Pairing p;
    p.load();
    EXPECT_EQ(p.model.rows().size(), 0);
    p.pair("Desk iPhone");
    // Pairing uses the code up, so the panel turns to spent without another load.
    EXPECT_FALSE(p.olvek.pairing().code());
    const OlvekPairModel::Panel panel = p.model.panel();
    EXPECT_EQ(panel.kind, OlvekPairModel::Panel::Kind::spent);
    EXPECT_EQ(panel.text, "Paired!");
    EXPECT_EQ(panel.note, "Press New code to pair another iPhone.");
    EXPECT_FALSE(p.model.worksUntil());

    // A spent code with nobody left paired ran out.
    p.olvek.remove(p.olvek.devices().first());
    // The panel stays spent, and its text depends on whether any phone is still paired.
    EXPECT_EQ(p.model.panel().kind, OlvekPairModel::Panel::Kind::spent);
    EXPECT_EQ(p.model.panel().text, "This code ran out.");
}

TEST(OlvekPairModel, RowsOfferCallOnlyWithAPushToken)
{
    Pairing p;
    p.load();
    p.pair("Desk iPhone");
    // The first pairing used up the first code, so the second phone needs its own.
    p.olvek.pairing().newCode();
    p.pair("Pocket iPhone");
    // Just the second phone gets a token. Devices and rows both come in the order of pairing, so
    // index 1 is "Pocket iPhone" in each.
    p.olvek.setPush(QStringLiteral("ab12"), QStringLiteral("production"), p.olvek.devices()[1].device_id);
    p.clock.advance(300);
    const QList<OlvekPairModel::Row> rows = p.model.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "Desk iPhone");
    EXPECT_FALSE(rows[0].canCall);
    EXPECT_TRUE(rows[1].canCall);
    // Pairing also counts as being seen, so 300 seconds later both times read five minutes.
    EXPECT_EQ(rows[0].detail, "Paired 5 minutes ago · last seen 5 minutes ago");
    EXPECT_EQ(p.model.callTip(), "Mirel rings this iPhone like a phone call");
}

TEST(OlvekPairModel, TheFootnoteNamesTheKeyFolderWithTilde)
{
    Pairing p;
    EXPECT_FALSE(p.model.footnote({}));  // nobody paired
    p.load();
    p.pair("Desk iPhone");
    EXPECT_EQ(p.model.footnote({}),
              "Needs the APNs key: put AuthKey_<KEYID>.p8 in ~/.vesk/apns so Mirel can ring your iPhone.");
    // A message passed in takes the place of the hint about the key.
    EXPECT_EQ(p.model.footnote("Answered."), "Answered.");
}

TEST(OlvekPairModel, TheTextsNameThisComputerAndTheRelay)
{
    Pairing p;
    EXPECT_EQ(p.model.intro(), "Open Olvek on your iPhone and scan this. Then you can call Mirel from your phone, "
                               "through Tailscale, straight to this computer.");
    EXPECT_EQ(p.model.callsButton(), "Turn on Calls with Mirel");
    // The relay's status is put into the sentence in lower case. Without a relay, as below, the
    // text names Tailscale alone.
    EXPECT_EQ(p.model.reachText({"wss://relay.example/m", "Connected"}),
              "Through Dezuredadur (connected), and Tailscale when your iPhone is on it.");
    EXPECT_EQ(p.model.reachText({}), "Your iPhone needs the Tailscale app, connected to the same tailnet as this computer.");
    // The model follows the feature as it changes, with no load in between. The switch is shared,
    // so the test leaves it on.
    Features::set(Feature::phone, false);
    EXPECT_TRUE(p.model.callsOff());
    Features::set(Feature::phone, true);
    EXPECT_FALSE(p.model.callsOff());
}
