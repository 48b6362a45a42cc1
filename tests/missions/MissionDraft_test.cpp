/*
 * Checks the two directions between the form's draft and a stored mission. Going out, a test fills
 * fields as a user would type them and compares what mission() makes of them: trimmed text, split
 * lists, filled placeholders, and unset values where nothing useful was typed. Coming back, JSON
 * is decoded into an Agent and a draft is built from it together with a People over the test
 * home's folder. A new draft takes its default times from the clock, so tests that depend on them
 * set up a FakeClock before making any draft.
 */
#include "agents/People.h"
#include "missions/MissionDraft.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// 10 March 2026 is a Tuesday, day 2 when Monday is 1, which is the weekday the defaults test
// expects. Moving this date means checking that number again.
const QDateTime noonMissionDraft(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);

// QJsonObject keeps its keys sorted, so the text is the same on each run and a whole mission can
// be compared as one string. An optional field that is not set shows up as an absent key.
QString compact(const Mission& m)
{
    return QString::fromUtf8(QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact));
}

MissionDraft::Satellite rowNamed(const QString& name)
{
    // The constructor gives the row an id of its own, so two rows of the same name still differ.
    MissionDraft::Satellite r;
    r.name = name;
    return r;
}

// Label and prompt are fixed so that blanks made here differ in key and value alone; the set in
// the MissingBlanks test counts on that.
MissionDraft::Blank blank(const QString& key, const QString& value)
{
    return {key, QStringLiteral("Label"), QStringLiteral("Prompt"), value};
}

Agent savedMission(const QJsonObject& json)
{
    Agent a;
    a.name = QStringLiteral("mission-x");
    a.mission = Mission::decode(json);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns an Agent.
    EXPECT_TRUE(a.mission.has_value());
    return a;
}

}  // namespace

TEST(MissionDraft, NewDraftHasItsDefaultsAndSavesTheBareMission)
{
    // Has to come before the draft, which reads the time while it is being constructed.
    FakeClock clock(noonMissionDraft);
    const MissionDraft d;
    EXPECT_FALSE(d.name);
    EXPECT_EQ(d.kind, "orbit");
    ASSERT_EQ(d.satellites.size(), 1);
    MissionDraft::Satellite empty;
    // Two rows made separately never share an id, so it is copied over and the comparison is left
    // to the other fields.
    empty.id = d.satellites.first().id;
    EXPECT_EQ(d.satellites.first(), empty);
    EXPECT_FALSE(d.satellites.first().id.isNull());
    EXPECT_EQ(d.schedule, 0);
    EXPECT_EQ(d.customN, 2);
    EXPECT_EQ(d.customUnit, "hours");
    // Eight o'clock on the clock's day, even though that is already past at noon.
    EXPECT_EQ(d.time, QDateTime(noonMissionDraft.date(), QTime(8, 0), Qt::LocalTime));
    EXPECT_EQ(d.weekday, 2);
    EXPECT_TRUE(d.startNow);
    // One hour ahead, 13:00 on the same day, while the end below lies 30 days ahead, on 9 April at
    // noon.
    EXPECT_EQ(d.startAt, noonMissionDraft.addSecs(3600));
    EXPECT_FALSE(d.ends);
    EXPECT_EQ(d.endAt, noonMissionDraft.addDays(30));
    EXPECT_FALSE(d.missingBlanks());
    // Empty title and brief are still written, and so are the two empty source lists. The default
    // kind leaves no key, and the single empty row yields neither a lead nor satellites.
    EXPECT_EQ(compact(d.mission()), R"({"brief":"","icon":"newspaper","sources":{"reddit":[],"web":[]},"title":""})");
}

TEST(MissionDraft, RowsAreToldApartByFreshIds)
{
    EXPECT_NE(MissionDraft::Satellite().id, MissionDraft::Satellite().id);
    EXPECT_NE(MissionDraft().satellites.first().id, MissionDraft().satellites.first().id);
}

TEST(MissionDraft, AgentsBecomeTheLeadAndItsSatellites)
{
    // The first row becomes the lead: its person, model and effort go into the mission itself. The
    // rows after it go into the satellites list, so three rows give two satellites.
    MissionDraft d;
    MissionDraft::Satellite lead = rowNamed("  Scout \t");
    lead.model = "opus";
    lead.effort = "high";
    lead.person = "scout-1a2b";
    MissionDraft::Satellite second = rowNamed("  Reader  ");
    second.model = " sonnet";  // kept as typed
    // The last row's name is only a space, so it is named after its place counted with the lead:
    // third row, "agent 3".
    d.satellites = {lead, second, rowNamed(" ")};
    const Mission m = d.mission();
    EXPECT_EQ(m.lead, "scout-1a2b");
    EXPECT_EQ(m.model, "opus");
    EXPECT_EQ(m.effort, "high");
    ASSERT_TRUE(m.satellites);
    ASSERT_EQ(m.satellites->size(), 2);
    EXPECT_EQ(m.satellites->at(0).name, "Reader");
    EXPECT_EQ(m.satellites->at(0).model, " sonnet");
    // Values that were not set on the row stay unset and do not turn into empty strings.
    EXPECT_FALSE(m.satellites->at(0).effort);
    EXPECT_FALSE(m.satellites->at(0).person);
    EXPECT_EQ(m.satellites->at(1).name, "agent 3");

    // With no rows there is nobody to lead. mission() must not reach for a first row here, and
    // satellites comes out unset, not as an empty list.
    d.satellites.clear();
    const Mission none = d.mission();
    EXPECT_FALSE(none.lead);
    EXPECT_FALSE(none.satellites);
    EXPECT_EQ(none.sources, Mission::Sources());
}

TEST(MissionDraft, SourcesAreCleanedUp)
{
    struct Case {
        const char* what;
        MissionDraft::Satellite row;
        Mission::Sources expected;
    };
    // Both helpers take a lambda that sets just the fields a case is about, so the other fields
    // keep their defaults on the typed and on the expected side.
    const auto row = [](auto fill) {
        MissionDraft::Satellite r;
        fill(r);
        return r;
    };
    const auto sources = [](auto fill) {
        Mission::Sources s;
        fill(s);
        return s;
    };
    // Lists are split at commas, parts are trimmed and empty parts dropped, so " a.com ,, b c "
    // gives "a.com" and "b c" with its inner space. A subreddit also loses its "r/". Tracking
    // numbers lose inner whitespace too and become upper case: "9400\t11" gives "940011". The hn
    // text is kept exactly as typed unless it is nothing but whitespace. An input that leaves
    // nothing equals default sources, and so does mine when false.
    const QList<Case> cases{
        {"subreddits", row([](auto& r) { r.reddit = "r/ClaudeAI,   , LocalLLaMA"; }),
         sources([](auto& s) { s.reddit = {"ClaudeAI", "LocalLLaMA"}; })},
        {"hn of spaces", row([](auto& r) { r.hn = "  \t "; }), Mission::Sources()},
        {"hn kept as typed", row([](auto& r) { r.hn = "  agents "; }), sources([](auto& s) { s.hn = "  agents "; })},
        {"web", row([](auto& r) { r.web = " a.com ,, b c "; }), sources([](auto& s) { s.web = {"a.com", "b c"}; })},
        {"mine off", row([](auto& r) { r.mine = false; }), Mission::Sources()},
        {"mine on", row([](auto& r) { r.mine = true; }), sources([](auto& s) { s.mine = true; })},
        {"tracking", row([](auto& r) { r.track = " eb 123 cn , ,9400\t11 "; }),
         sources([](auto& s) { s.track = QStringList{"EB123CN", "940011"}; })},
        {"tracking of spaces", row([](auto& r) { r.track = " , "; }), Mission::Sources()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row.sources(), c.expected) << c.what;
        MissionDraft d;
        // As the only row it is the lead, so its sources must arrive unchanged as the mission's
        // own.
        d.satellites = {c.row};
        EXPECT_EQ(d.mission().sources, c.expected) << c.what;
    }
}

TEST(MissionDraft, PlaceholdersAreFilledFromTheBlanks)
{
    MissionDraft d;
    // The value is trimmed before it is put in, but its inner spaces stay: "  eb 12 3cn " becomes
    // "eb 12 3cn".
    d.blanks = {blank("tracking", "  eb 12 3cn ")};
    d.title = "Package {tracking}";
    // Placeholders match by exact case, and those without a blank stay in the text as they are.
    // The outer line breaks are trimmed away.
    d.brief = "\n Track {tracking}, not {Tracking} or {other}.\n";
    // The placeholder is filled before the sources are cleaned, so the tracking rules work on the
    // real value: "eb 12 3cn" ends as "EB123CN". The web text below has no comma and stays one
    // entry.
    d.satellites.first().track = "{tracking}";
    d.satellites.first().web = "{tracking} site:x.com";
    const Mission m = d.mission();
    EXPECT_EQ(m.title, "Package eb 12 3cn");
    EXPECT_EQ(m.brief, "Track eb 12 3cn, not {Tracking} or {other}.");
    EXPECT_EQ(m.sources.track, QStringList{"EB123CN"});
    EXPECT_EQ(m.sources.web, QStringList{"eb 12 3cn site:x.com"});
}

TEST(MissionDraft, KindDecidesWatchAndIconUnlessThereIsARole)
{
    struct Case {
        QString kind;
        QString until;
        QString role;
        QString icon;
        // In this and the next two fields nullopt means that the mission must leave the value
        // unset, which is not the same as an empty string.
        std::optional<QString> savedKind;
        std::optional<QString> watch;
        std::optional<QString> savedRole;
    };
    // The default kind is not saved and ignores a leftover until text. A watch is saved even with
    // an empty condition, and its text is trimmed. An unknown kind is saved as it is and gets the
    // default icon. A role of whitespace counts as none; a real one replaces the icon but leaves
    // kind and watch alone, as the last case shows.
    const QList<Case> cases{
        {"orbit", "it ends", "", "newspaper", std::nullopt, std::nullopt, std::nullopt},
        {"watch", "", "", "eye", "watch", "", std::nullopt},
        {"watch", " \n sold out \n", "", "eye", "watch", "sold out", std::nullopt},
        {"task", "", " \t ", "checkmark.circle", "task", std::nullopt, std::nullopt},
        {"heartbeat", "", "", "heart.text.square", "heartbeat", std::nullopt, std::nullopt},
        {"something", "", "", "newspaper", "something", std::nullopt, std::nullopt},
        {"watch", "x", " CMO ", "person.crop.square", "watch", "x", "CMO"},
    };
    for (const Case& c : cases) {
        MissionDraft d;
        d.kind = c.kind;
        d.until = c.until;
        d.role = c.role;
        const Mission m = d.mission();
        EXPECT_EQ(m.icon, c.icon) << c.kind.toStdString();
        EXPECT_EQ(m.kind, c.savedKind) << c.kind.toStdString();
        // Reduced to an optional text so that one comparison can tell "no watch" from "a watch
        // with an empty condition".
        EXPECT_EQ(m.watch ? std::optional<QString>(m.watch->until) : std::nullopt, c.watch) << c.kind.toStdString();
        EXPECT_EQ(m.role, c.savedRole) << c.kind.toStdString();
    }
}

TEST(MissionDraft, TagsTeamAndPlugins)
{
    MissionDraft d;
    d.tags = "news,  , ai ,";
    d.circle = " Tech\t";
    d.objective = "  ";
    // A QSet has no fixed order, so mission() sorts the ids; otherwise the saved list could change
    // from run to run.
    d.plugins = {"writing", "sales", "research"};
    Mission m = d.mission();
    EXPECT_EQ(m.tags, (QStringList{"news", "ai"}));
    EXPECT_EQ(m.circle, "Tech");
    EXPECT_FALSE(m.objective);
    EXPECT_EQ(m.plugins, (QStringList{"research", "sales", "writing"}));
    // Emptied fields must become unset again, not empty lists.
    d.tags.clear();
    d.plugins.clear();
    m = d.mission();
    EXPECT_FALSE(m.tags);
    EXPECT_FALSE(m.plugins);
}

TEST(MissionDraft, MissingBlanks)
{
    MissionDraft d;
    EXPECT_FALSE(d.missingBlanks());
    // A value of spaces and tabs counts as missing, and one such blank is enough. A draft without
    // blanks has nothing missing.
    d.blanks = {blank("a", "x"), blank("b", " \t ")};
    EXPECT_TRUE(d.missingBlanks());
    d.blanks[1].value = "y";
    EXPECT_FALSE(d.missingBlanks());

    // Blanks are equal, and hash alike, only when all four fields are.
    const MissionDraft::Blank a = blank("a", "x");
    // Five entries go in and one is a repeat, so four stay. The other three differ from a in
    // value, label and prompt in turn.
    QSet<MissionDraft::Blank> set{a, a, blank("a", "y"), {"a", "Other", "Prompt", "x"}, {"a", "Label", "Other", "x"}};
    EXPECT_EQ(set.size(), 4);
    EXPECT_TRUE(set.contains(blank("a", "x")));
}

TEST(MissionDraft, SavedMissionReadsBackWithItsPeopleAsTheyAreNow)
{
    FakeClock clock(noonMissionDraft);
    DataFolder data(TestHome::dataFolder());
    // The person files are written before People is made over the same folder, so they are there
    // whenever it reads them.
    data.person("ada-0001", DataFolder::personObject(
                                "ada-0001", "Ada",
                                {{"model", "opus"}, {"sources", QJsonObject{{"reddit", QJsonArray{"ClaudeAI", "LocalLLaMA"}},
                                                                           {"web", QJsonArray{}},
                                                                           {"track", QJsonArray{"EB1", "EB2"}},
                                                                           {"mine", true}}}}));
    data.person("bo-0002", DataFolder::personObject("bo-0002", "Bo", {{"effort", "low"}}));
    People people(TestHome::dataFolder());
    // The mission holds outdated copies on purpose: "old" as the lead's subreddit and "Old Bo" as
    // a name. Where the person exists, the person's data must win; "gone-9999" has no person file,
    // so there the copy is all that is left.
    const Agent agent = savedMission(QJsonObject{
        {"title", "Daily"},
        {"brief", "Brief"},
        {"kind", "watch"},
        {"watch", QJsonObject{{"until", "done"}}},
        {"lead", "ada-0001"},
        {"sources", QJsonObject{{"reddit", QJsonArray{"old"}}, {"web", QJsonArray{}}}},
        {"satellites", QJsonArray{QJsonObject{{"name", "Old Bo"}, {"person", "bo-0002"},
                                              {"sources", QJsonObject{{"reddit", QJsonArray{}}, {"web", QJsonArray{}}}}},
                                  QJsonObject{{"name", "Gone"}, {"person", "gone-9999"}, {"model", "haiku"},
                                              {"sources", QJsonObject{{"reddit", QJsonArray{}}, {"hn", "q"},
                                                                      {"web", QJsonArray{"a", "b"}}}}}}},
        {"tags", QJsonArray{"a", "b"}},
        {"role", "CTO"},
        {"circle", "Tech"},
        {"objective", "Ship"},
        {"plugins", QJsonArray{"sales", "research"}},
    });
    const MissionDraft d(agent, people);
    EXPECT_EQ(d.name, "mission-x");
    EXPECT_EQ(d.title, "Daily");
    EXPECT_EQ(d.kind, "watch");
    EXPECT_EQ(d.until, "done");
    ASSERT_EQ(d.satellites.size(), 3);
    const MissionDraft::Satellite& ada = d.satellites[0];
    EXPECT_EQ(ada.name, "Ada");
    EXPECT_EQ(ada.person, "ada-0001");
    // Lists are joined with a comma and a space, a form that sources() splits again into the same
    // entries.
    EXPECT_EQ(ada.reddit, "ClaudeAI, LocalLLaMA");
    EXPECT_EQ(ada.track, "EB1, EB2");
    EXPECT_TRUE(ada.mine);
    EXPECT_EQ(ada.model, "opus");
    EXPECT_EQ(d.satellites[1].name, "Bo");  // the person's name now, not the saved copy
    EXPECT_EQ(d.satellites[1].effort, "low");
    EXPECT_EQ(d.satellites[2].name, "Gone");  // no such person: the saved member
    EXPECT_EQ(d.satellites[2].person, "gone-9999");
    EXPECT_EQ(d.satellites[2].hn, "q");
    EXPECT_EQ(d.satellites[2].web, "a, b");
    EXPECT_EQ(d.satellites[2].model, "haiku");
    EXPECT_EQ(d.tags, "a, b");
    EXPECT_EQ(d.role, "CTO");
    EXPECT_EQ(d.circle, "Tech");
    EXPECT_EQ(d.objective, "Ship");
    EXPECT_EQ(d.plugins, (QSet<QString>{"sales", "research"}));
    EXPECT_FALSE(d.templateId);
    EXPECT_TRUE(d.blanks.isEmpty());
    // The mission has no schedule, which reads back as never repeating.
    EXPECT_EQ(d.schedule, 0);
}

TEST(MissionDraft, LeadThatIsNoPersonKeepsTheMissionsOwnSources)
{
    People people(TestHome::dataFolder());
    const QJsonObject own{{"title", "Old"},
                          {"brief", "b"},
                          {"model", "opus"},
                          {"effort", "high"},
                          {"sources", QJsonObject{{"reddit", QJsonArray{"news"}}, {"web", QJsonArray{}}, {"hn", "ai"}}},
                          {"satellites", QJsonArray{QJsonObject{{"name", "web"},
                                                                {"sources", QJsonObject{{"reddit", QJsonArray{}},
                                                                                        {"web", QJsonArray{"x"}}}}}}}};
    // The lead may be absent or name somebody who does not exist; this test writes no person
    // files, so "nobody-0000" is not found. Both must give the same draft.
    for (const std::optional<QString>& lead : {std::optional<QString>(), std::optional<QString>("nobody-0000")}) {
        QJsonObject json = own;
        if (lead) json.insert("lead", *lead);
        const MissionDraft d(savedMission(json), people);
        ASSERT_EQ(d.satellites.size(), 2);
        EXPECT_EQ(d.satellites[0].reddit, "news");
        EXPECT_EQ(d.satellites[0].hn, "ai");
        EXPECT_EQ(d.satellites[0].model, "opus");
        EXPECT_EQ(d.satellites[0].effort, "high");
        // The unknown id is dropped from the lead's row, unlike that of a satellite, which keeps
        // its person id even when nobody has it.
        EXPECT_FALSE(d.satellites[0].person);
        EXPECT_EQ(d.satellites[1].name, "web");
        // Saved again, the lead's sources, model and effort and the member are all still there.
        const Mission m = d.mission();
        // Compared with the JSON as first decoded, so opening and saving again must not lose any
        // of the lead's sources.
        EXPECT_EQ(m.sources, Mission::decode(own)->sources);
        EXPECT_EQ(m.model, "opus");
        EXPECT_EQ(m.effort, "high");
        ASSERT_TRUE(m.satellites);
        EXPECT_EQ(m.satellites->first().sources.web, QStringList{"x"});
    }
}

TEST(MissionDraft, AgentWithoutMissionGivesANewDraft)
{
    // Holds the time still, so the two drafts compared at the end get the same default times.
    FakeClock clock(noonMissionDraft);
    People people(TestHome::dataFolder());
    Agent chat;
    chat.name = "chat";
    MissionDraft d(chat, people);
    EXPECT_FALSE(d.name);
    d.satellites.first().id = MissionDraft().satellites.first().id;
    MissionDraft fresh;
    // Ids differ between any two new drafts, so they are made equal here and the comparison covers
    // the rest.
    fresh.satellites.first().id = d.satellites.first().id;
    EXPECT_EQ(d, fresh);
}
