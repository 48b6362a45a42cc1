/*
 * Applies the gallery's templates to new drafts and checks both the form fields they set and the
 * mission that results. A template is looked up by id and writes into a draft; its blanks are then
 * given values, and mission() puts those values in place of the {key} marks. The draft keeps the
 * marks, so tests look at the draft for what the form shows and at the mission for what is saved.
 */
#include "missions/MissionDraft.h"
#include "missions/TemplateSites.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

const QDateTime noonDraftTemplates(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);

// A new draft with the template applied, as the gallery makes it.
MissionDraft applied(const QString& id)
{
    MissionDraft d;
    const auto t = DraftTemplates::templateNamed(id);
    EXPECT_TRUE(t.has_value()) << id.toStdString();
    // An unknown id is reported above, and the unchanged draft is returned so the test can go on
    // without reading an empty optional.
    if (t) t->apply(d);
    return d;
}

// Stores the value exactly as given, spaces included, because trimming is left to mission(). A key
// the draft does not have changes nothing.
void fill(MissionDraft& d, const QString& key, const QString& value)
{
    for (MissionDraft::Blank& b : d.blanks)
        if (b.key == key) b.value = value;
}

// The draft with every row id taken from `like`, so drafts compare by content.
MissionDraft sameIds(MissionDraft d, const MissionDraft& like)
{
    // Row ids differ between drafts and count in the comparison. The loop stops at the shorter
    // list, so a different number of agents still makes the drafts unequal.
    for (qsizetype i = 0; i < d.satellites.size() && i < like.satellites.size(); ++i)
        d.satellites[i].id = like.satellites[i].id;
    return d;
}

}  // namespace

TEST(DraftTemplates, TwelveTemplatesInSixTabs)
{
    QStringList ids;
    for (const MissionDraft::Template& t : DraftTemplates::templates()) ids << t.id;
    EXPECT_EQ(ids, (QStringList{"blank", "reddit", "hn", "changelog", "team", "heartbeat", "package", "price", "page",
                                "day", "officer", "task"}));
    QStringList names, grouped;
    for (const MissionDraft::Group& g : DraftTemplates::groups()) {
        names << g.name;
        grouped << g.ids;
        for (const QString& id : g.ids) EXPECT_TRUE(DraftTemplates::templateNamed(id)) << id.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"Blank", "Follow", "Watch", "Once", "You", "Roles"}));
    // Tab order is not table order: heartbeat is last under Watch but precedes package in the
    // table. Sorting removes that difference while keeping repeats, so an id placed in two tabs
    // would still show.
    std::sort(grouped.begin(), grouped.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(grouped, ids);  // every template in exactly one tab
    EXPECT_EQ(DraftTemplates::groups().at(2).ids, (QStringList{"package", "price", "page", "heartbeat"}));
    EXPECT_EQ(DraftTemplates::groups().at(2).color(Palette::Tone::light), Palette::watch(Palette::Tone::light));
    EXPECT_EQ(DraftTemplates::groups().at(5).color(Palette::Tone::dark), Palette::officer(Palette::Tone::dark));

    const auto package = DraftTemplates::templateNamed("package");
    EXPECT_EQ(package->title, "Watch a package");
    EXPECT_EQ(package->icon, "shippingbox.and.arrow.backward");
    EXPECT_EQ(package->blurb, "Tells you when it moves, stops when delivered");
    EXPECT_FALSE(DraftTemplates::templateNamed("nothing"));
}

TEST(DraftTemplates, BlankChangesNothing)
{
    // Default start and end times come from the clock. Holding it still keeps two drafts made one
    // after the other equal.
    FakeClock clock(noonDraftTemplates);
    const MissionDraft fresh;
    EXPECT_EQ(sameIds(applied("blank"), fresh), fresh);
}

TEST(DraftTemplates, TemplatesSetOnlyTheirFields)
{
    FakeClock clock(noonDraftTemplates);
    MissionDraft d;
    // Values set beforehand show which fields a template leaves alone; on a new draft an overwrite
    // with the default would go unnoticed.
    d.tags = "mine";
    d.templateId = "earlier";
    DraftTemplates::templateNamed("reddit")->apply(d);
    EXPECT_EQ(d.tags, "mine");
    EXPECT_EQ(d.templateId, "earlier");  // the gallery sets it, not the template
    EXPECT_EQ(d.schedule, 5);
    EXPECT_EQ(d.satellites.size(), 1);
    EXPECT_EQ(d.satellites.first().reddit, "ClaudeAI, LocalLLaMA");
}

TEST(DraftTemplates, TeamSavesThreeAgentsOnSonnet)
{
    const Mission m = applied("team").mission();
    // Three draft agents become one mission plus two satellites: the first agent's sources and
    // model go on the mission itself, so the list below has size 2 and begins with "hn".
    EXPECT_FALSE(m.lead);
    EXPECT_EQ(m.sources.reddit, QStringList{"ClaudeAI"});
    EXPECT_EQ(m.model, "sonnet");
    ASSERT_TRUE(m.satellites);
    ASSERT_EQ(m.satellites->size(), 2);
    EXPECT_EQ(m.satellites->at(0).name, "hn");
    EXPECT_EQ(m.satellites->at(0).sources.hn, "Claude");
    EXPECT_EQ(m.satellites->at(0).model, "sonnet");
    EXPECT_EQ(m.satellites->at(1).name, "web");
    EXPECT_EQ(m.satellites->at(1).sources.web, QStringList{"Anthropic news this week"});
    EXPECT_EQ(m.satellites->at(1).model, "sonnet");
    EXPECT_EQ(m.schedule->dailyAt, "08:00");
}

TEST(DraftTemplates, PriceFillsProductAndPriceEverywhere)
{
    MissionDraft d = applied("price");
    EXPECT_TRUE(d.missingBlanks());
    // The surrounding spaces check trimming: " Kettle K2 " has to appear as "Kettle K2" in the
    // title, the brief and both agents' searches.
    fill(d, "product", " Kettle K2 ");
    fill(d, "price", "$40");
    EXPECT_FALSE(d.missingBlanks());
    const Mission m = d.mission();
    EXPECT_EQ(m.title, "Price: Kettle K2");
    EXPECT_EQ(m.kind, "watch");
    EXPECT_EQ(m.watch->until, "either one is below $40");
    // The first 31 characters reach just past the filled-in product, so later wording can change
    // without breaking this.
    EXPECT_EQ(m.brief.left(31), "The price of Kettle K2 (the exa");
    EXPECT_EQ(m.sources.web, QStringList{"Kettle K2 price site:" + TemplateSites::amazon()});
    ASSERT_EQ(m.satellites->size(), 1);
    EXPECT_EQ(m.satellites->first().name, "walmart");
    EXPECT_EQ(m.satellites->first().sources.web, QStringList{"Kettle K2 price site:" + TemplateSites::walmart()});
    EXPECT_EQ(m.schedule->everyHours, 4);
}

TEST(DraftTemplates, PackageWatchesTheTrackingNumber)
{
    MissionDraft d = applied("package");
    ASSERT_EQ(d.blanks.size(), 1);
    EXPECT_EQ(d.blanks.first().prompt, "EB123456789CN, or 9400 1112 \u2026");
    // One value is used in two ways. As a tracking source it loses all its spaces and is
    // upper-cased, giving 94001112AB; in the title it is only trimmed, so "9400 1112 ab" stays as
    // typed.
    fill(d, "tracking", " 9400 1112 ab ");
    const Mission m = d.mission();
    EXPECT_EQ(m.kind, "watch");
    EXPECT_EQ(m.icon, "eye");
    EXPECT_EQ(m.watch->until, "it shows delivered");
    EXPECT_EQ(m.sources.track, QStringList{"94001112AB"});
    EXPECT_EQ(m.title, "Package 9400 1112 ab");
    EXPECT_EQ(m.model, "haiku");
    EXPECT_TRUE(m.brief.endsWith("give the " + TemplateSites::postal() + " link."));
    EXPECT_EQ(m.schedule->everyMinutes, 30);
}

TEST(DraftTemplates, OfficerHasARoleTeamAndSkills)
{
    MissionDraft d = applied("officer");
    fill(d, "job", "find leads");
    const Mission m = d.mission();
    EXPECT_EQ(m.role, "CMO");
    EXPECT_EQ(m.circle, "Tromble");
    EXPECT_EQ(m.plugins, QStringList{"sales"});
    EXPECT_EQ(m.icon, "person.crop.square");
    EXPECT_EQ(m.brief, "Your standing job: find leads. Drafts only; ask me for anything that sends, pays or publishes.");
    // This template gives no title, and the mission keeps it empty rather than making one from the
    // job.
    EXPECT_EQ(m.title, "");
}

TEST(DraftTemplates, TaskRunsOnceAndDayReadsYourOwnThings)
{
    FakeClock clock(noonDraftTemplates);
    MissionDraft task = applied("task");
    EXPECT_TRUE(task.startNow);
    EXPECT_EQ(task.schedule, 0);
    fill(task, "question", "which kettle");
    Mission m = task.mission();
    EXPECT_EQ(m.kind, "task");
    // Starting now with row 0 leaves nothing to schedule, so the optional is empty.
    EXPECT_FALSE(m.schedule);
    EXPECT_EQ(m.title, "Research: which kettle");
    EXPECT_EQ(m.sources.web, QStringList{"which kettle"});

    m = applied("day").mission();
    // Comparing the whole Sources value also proves that the template adds no other source.
    Mission::Sources own;
    own.mine = true;
    EXPECT_EQ(m.sources, own);
    EXPECT_EQ(m.title, "My day");
}

// The trailing space in these titles lets the user type straight on. An untouched title is trimmed
// when the mission is built, so "Reddit: " is saved as "Reddit:".
TEST(DraftTemplates, FollowTitlesWaitForTheUser)
{
    const QList<std::pair<QString, QString>> cases{
        {"reddit", "Reddit: "}, {"hn", "Hacker News: "}, {"changelog", "Releases: "}};
    for (const auto& [id, title] : cases) {
        const MissionDraft d = applied(id);
        EXPECT_EQ(d.title, title);
        EXPECT_EQ(d.mission().title, title.trimmed());
    }
    EXPECT_EQ(applied("changelog").satellites.first().web, TemplateSites::changelog());
    EXPECT_EQ(applied("hn").satellites.first().hn, "AI agents");
    const MissionDraft heartbeat = applied("heartbeat");
    EXPECT_EQ(heartbeat.mission().icon, "heart.text.square");
    EXPECT_EQ(heartbeat.satellites.first().model, "haiku");
    // Row 2 is every 30 minutes, and row 3 for the page template below is every hour.
    EXPECT_EQ(heartbeat.schedule, 2);
    const MissionDraft page = applied("page");
    EXPECT_EQ(page.blanks.size(), 2);
    EXPECT_EQ(page.blanks.first().prompt, "https://\u2026");
    // Until the blank is filled, the draft holds the mark itself and not an empty string.
    EXPECT_EQ(page.until, "the page says {words}");
    EXPECT_EQ(page.schedule, 3);
}
