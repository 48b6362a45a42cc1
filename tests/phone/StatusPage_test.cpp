// The read-only fleet page and its JSON over fixture nodes, and the live
// object over an empty store.
#include "phone/StatusPage.h"

#include "app/Fuel.h"
#include "base/Files.h"
#include "phone/StatusServer.h"
#include "support/FakeClock.h"
#include "support/TestHome.h"
#include "telegram/Telegram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

const QDateTime noon(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());

// The times are left unset, which is why a plain node reads as "never" run and "manual" next. A
// test that needs a last run sets it on the copy it gets back.
FleetNode node(const QString& title, const QString& status = QStringLiteral("idle"))
{
    FleetNode n;
    n.id = title;
    n.title = title;
    n.kind = QStringLiteral("Routine");
    n.sources = QStringLiteral("news sites");
    n.schedule = QStringLiteral("daily at 07:30");
    n.status = status;
    return n;
}

// Builds the same six keys that the live object has, so html can be tested without a server. The
// default for limits is JSON null, which the page words as "no reading yet".
QJsonObject statusWith(const QJsonArray& missions, int up = 1, int watching = 0, const QJsonValue& limits = QJsonValue::Null)
{
    return QJsonObject{{"at", "2026-06-01T12:00:00Z"}, {"up", up},          {"watching", watching},
                       {"missions", missions},        {"relay", "off"},     {"limits", limits}};
}

}  // namespace

TEST(StatusPage, AMissionObjectHasItsSixteenKeysAndFuelInDollarsOrTokens)
{
    FakeClock clock(noon);
    FleetNode n = node("Morning <news> & more", "working");
    n.last = noon.addSecs(-3600);
    // In order: 5 reports, 3 read, 2 useful, 1 not useful, the cost in dollars, then the tokens.
    MissionState::Worth worth{5, 3, 2, 1, 1.234, 12345};

    // The last argument picks the wording of fuel_label alone: false gives dollars, true gives
    // tokens.
    const QJsonObject dollars = StatusPage::mission(n, worth, std::nullopt, false);
    // QJsonObject returns its keys sorted, so this list has to stay alphabetical. It is compared
    // whole, so a new key fails here until it is added; "latest" is absent because no report was
    // passed.
    EXPECT_EQ(dollars.keys(), (QStringList{"fuel_label", "fuel_tokens", "fuel_usd", "kind", "last", "last_label", "next_label",
                                           "not_useful", "read", "reports", "satellites", "schedule", "sources", "status",
                                           "title", "useful"}));
    EXPECT_EQ(dollars.value("title"), "Morning <news> & more");  // the JSON is not escaped
    EXPECT_EQ(dollars.value("last"), "2026-06-01T11:00:00Z");
    EXPECT_EQ(dollars.value("last_label"), n.lastLabel());
    EXPECT_EQ(dollars.value("next_label"), "manual");
    // The number itself is rounded to cents, not just its label: 1.234 becomes 1.23.
    EXPECT_EQ(dollars.value("fuel_usd").toDouble(), 1.23);
    EXPECT_EQ(dollars.value("fuel_label"), "$1.23 at API prices");
    EXPECT_EQ(dollars.value("fuel_tokens").toInteger(), 12345);
    EXPECT_EQ(dollars.value("reports").toInteger(), 5);
    EXPECT_EQ(dollars.value("not_useful").toInteger(), 1);

    const QJsonObject tokens = StatusPage::mission(n, worth, std::nullopt, true);
    EXPECT_EQ(tokens.value("fuel_label"), Fuel::count(12345) + " tokens");

    // Half a cent rounds away from zero.
    worth.cost = 0.125;
    // 0.125 is exact in binary, so this is a true tie: 12.5 cents become 13, where rounding half
    // to even would give 12.
    EXPECT_EQ(StatusPage::mission(n, worth, std::nullopt, false).value("fuel_usd").toDouble(), 0.13);
    // A mission that never ran.
    EXPECT_TRUE(StatusPage::mission(node("idle"), {}, std::nullopt, false).value("last").isNull());
    // The two fields differ on purpose for a mission without a run: null for a program to test, a
    // word for a person to read.
    EXPECT_EQ(StatusPage::mission(node("idle"), {}, std::nullopt, false).value("last_label"), "never");
}

TEST(StatusPage, SatellitesAndTheLatestReportCutTo1200Characters)
{
    FakeClock clock(noon);
    FleetNode n = node("Team");
    QList<FleetNode> children{node("Scout", "working"), node("Writer", "complete"), node("Editor")};
    children[1].last = noon.addDays(-1);
    n.children = children;
    // 1203 characters in all. The 1200th is the é, which takes two bytes in UTF-8, so a cut that
    // counted bytes would end in a different place from one that counts characters.
    const QString report = QString(1199, u'x') + QStringLiteral("é<yz");
    const QJsonObject m = StatusPage::mission(n, {}, report, false);
    const QJsonArray satellites = m.value("satellites").toArray();
    ASSERT_EQ(satellites.size(), 3);
    // Compared as a whole object, so a satellite carries these three keys and nothing of its
    // schedule or sources.
    EXPECT_EQ(satellites[0].toObject(), (QJsonObject{{"name", "Scout"}, {"status", "working"}, {"last_label", "never"}}));
    // Checked against the node's own label, which leaves the wording of a past day to FleetNode.
    EXPECT_EQ(satellites[1].toObject().value("last_label"), children[1].lastLabel());
    EXPECT_EQ(m.value("latest").toString(), QString(1199, u'x') + QStringLiteral("é"));
    // Without a report the key is left out altogether rather than set to null.
    EXPECT_FALSE(StatusPage::mission(node("x"), {}, std::nullopt, false).contains("latest"));

    const QString page = StatusPage::html(statusWith({m}), "12:00:00 PM");
    // The chips follow the sources on the same line and keep the order of the children.
    EXPECT_TRUE(page.contains("news sites <span class=\"chip\">Scout</span><span class=\"chip\">Writer</span>"
                              "<span class=\"chip\">Editor</span></div>"));
    EXPECT_TRUE(page.contains("  <details><summary>Latest report</summary><pre>" + QString(1199, u'x') + "é</pre></details>\n"));
}

TEST(StatusPage, ACardEscapesItsValuesAndLaysOutItsLines)
{
    FakeClock clock(noon);
    FleetNode n = node("R&D <weekly>", "working");
    const QJsonObject m = StatusPage::mission(n, MissionState::Worth{4, 2, 1, 0, 0.5, 10}, std::nullopt, false);
    const QString page = StatusPage::html(statusWith({m}, 1, 0), "12:00:00 PM");
    // The whole card is matched, spaces and line ends included. The status becomes a class of the
    // section, and the space after "news sites" stays even when no chips follow it.
    const QString card = "<section class=\"card working\">\n"
                         "  <div class=\"top\"><span class=\"dot\"></span><b>R&amp;D &lt;weekly&gt;</b><span class=\"kind\">Routine</span></div>\n"
                         "  <div class=\"meta\">daily at 07:30 · last never · next manual</div>\n"
                         "  <div class=\"meta\">news sites </div>\n"
                         "  <div class=\"meta\">4 reports · 2 read · 1 useful · fuel $0.50 at API prices</div>\n"
                         "</section>";
    EXPECT_TRUE(page.contains(card)) << page.toStdString();
    // One report is said as one.
    const QJsonObject one = StatusPage::mission(n, MissionState::Worth{1, 1, 0, 0, 0.5, 10}, std::nullopt, false);
    EXPECT_TRUE(StatusPage::html(statusWith({one}, 1, 0), "12:00:00 PM")
                    .contains("  <div class=\"meta\">1 report · 1 read · 0 useful · fuel $0.50 at API prices</div>\n"));
    // No report was passed, so the card has no details block to open.
    EXPECT_FALSE(page.contains("<details>"));
    EXPECT_TRUE(page.contains("<title>Tromble · fleet</title>"));
    EXPECT_TRUE(page.contains("<meta http-equiv=\"refresh\" content=\"10\">"));
    // With nobody watching, the heading drops that part instead of saying "0 watching".
    EXPECT_TRUE(page.contains("<h1>Fleet · 1 up</h1>\n"));
    EXPECT_TRUE(page.contains("<a href=\"/status.json\">status.json</a>"));
    // Quotation marks stay as they are; the ampersand goes first.
    EXPECT_EQ(StatusPage::escape("\"a\" <&> &lt;"), "\"a\" &lt;&amp;&gt; &amp;lt;");
}

TEST(StatusPage, TheHeadingCountsWatchersAndTheSubLineShowsRelayAndLimits)
{
    // "at" is the time of the reading and not a limit, so an object holding nothing else still
    // counts as no reading, and a numeric "at" is skipped too. The limits come out sorted by name,
    // a before b, and a fraction is kept: 12.5 shows as 12.5% while 80 shows as 80%.
    struct Case {
        int watching;
        QJsonValue limits;
        QString heading;
        QString fuel;
    } cases[] = {
        {0, QJsonValue::Null, "<h1>Fleet · 3 up</h1>", "fuel: no reading yet"},
        {2, QJsonObject{{"at", "2026-06-01"}}, "<h1>Fleet · 3 up · 2 watching</h1>", "fuel: no reading yet"},
        {0, QJsonObject{{"at", 1}, {"b", 80}, {"a", 12.5}}, "<h1>Fleet · 3 up</h1>", "fuel: a <b>12.5%</b> · b <b>80%</b>"},
    };
    for (const Case& c : cases) {
        QJsonObject status = statusWith({}, 3, c.watching, c.limits);
        // Replaces the "off" that statusWith put there.
        status.insert("relay", "Telegram @my_bot");
        const QString page = StatusPage::html(status, "12:34:56 PM");
        EXPECT_TRUE(page.contains(c.heading)) << c.heading.toStdString();
        EXPECT_TRUE(page.contains("<div class=\"sub\">Relay: Telegram @my_bot · " + c.fuel + " · updated 12:34:56 PM</div>"))
            << c.fuel.toStdString();
        EXPECT_TRUE(page.contains("<p class=\"sub\">Nothing in flight.</p>"));
    }
    // The flag decides first: a bot name without it still reads "off", and the flag without a name
    // gives plain "Telegram".
    EXPECT_EQ(StatusPage::relay(true, QStringLiteral("my_bot")), "Telegram @my_bot");
    EXPECT_EQ(StatusPage::relay(true, std::nullopt), "Telegram");
    EXPECT_EQ(StatusPage::relay(false, QStringLiteral("my_bot")), "off");
}

TEST(StatusPage, TheLimitsReadingIsTheLastNonEmptyLineWhenItIsAnObject)
{
    // The search stops at the last line that isn't empty. When that line is an array or isn't
    // JSON, the result is nothing, even though a good object stands on the line before it.
    struct Case {
        QByteArray text;
        std::optional<QJsonObject> reading;
    } cases[] = {
        {"", std::nullopt},
        {"\n\n", std::nullopt},
        {"{\"a\":1}\n{\"a\":2}\n\n", QJsonObject{{"a", 2}}},
        {"{\"a\":1}\n[1,2]\n", std::nullopt},
        {"{\"a\":1}\nnot json", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusPage::limitsIn(c.text), c.reading) << c.text.constData();
}

// The live object over this home: an empty store, the bridge's state and the limits file.
TEST(StatusPage, TheLiveObjectHasSixSortedKeys)
{
    FakeClock clock(noon);
    Telegram::setStandInForTesting(Telegram::StandIn{true, QStringLiteral("fleet_bot")});
    // Has to come before the file is written: a home without a limits file gives no reading.
    EXPECT_FALSE(StatusServer::latestLimits());
    // "week" is written ahead of "five_hour" so that the sorting checked below can't come from the
    // order in the file.
    Files::writeAtomic(TestHome::dataFolder() + "/usage/limits.jsonl", "{\"at\":\"x\",\"week\":40,\"five_hour\":9}\n");
    const QJsonObject status = StatusServer::status();
    EXPECT_EQ(status.keys(), (QStringList{"at", "limits", "missions", "relay", "up", "watching"}));
    EXPECT_EQ(status.value("at"), "2026-06-01T12:00:00Z");
    EXPECT_EQ(status.value("relay"), "Telegram @fleet_bot");
    EXPECT_EQ(status.value("missions").toArray(), QJsonArray());
    EXPECT_EQ(status.value("up").toInteger(), 0);
    const QByteArray json = QJsonDocument(status).toJson(QJsonDocument::Indented);
    EXPECT_LT(json.indexOf("\"five_hour\""), json.indexOf("\"week\""));
    const QString page = StatusServer::page();
    // Stops after "updated " so that the test doesn't depend on how the time of day is written.
    EXPECT_TRUE(page.contains("fuel: five_hour <b>9%</b> · week <b>40%</b> · updated ")) << page.toStdString();
    Telegram::setStandInForTesting(std::nullopt);
    EXPECT_EQ(StatusServer::status().value("relay"), "off");
}
