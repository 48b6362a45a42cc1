// The mission page's roster as data over real agent folders and people files:
// who shows as what, what the add menu offers, and what picking and editing do.
#include "hub/MissionRoster.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Features.h"
#include "app/Palette.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/TestHome.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using Entry = MissionRoster::Entry;

struct Team {
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    AgentStore store{TestHome::dataFolder(), root.path()};
    People people{TestHome::dataFolder()};

    Team()
    {
        Features::set(Feature::missions, true);
        // The people get their store and their files are written before load(), which reads what
        // is there at that moment.
        people.setStore(People::storeOf(store));
        // Cy alone has sources, which is what the note of a lone lead is later checked against.
        data.person("ada", DataFolder::personObject("ada", "Ada"))
            .person("bo", DataFolder::personObject("bo", "Bo"))
            .person("cy", DataFolder::personObject("cy", "Cy", {{"sources", QJsonObject{{"reddit", QJsonArray{"rust"}}}}}));
        people.load();
    }
    // The body runs before the members are destroyed, so engine calls still open can end while
    // their folders exist. A call that doesn't end fails the test.
    ~Team() { EXPECT_TRUE(root.waitUntilDone()); }

    // Refreshes first, so a mission just written or changed is found; the name has to exist. The
    // result is a copy and won't follow later edits, which is why tests ask again after a pick.
    Agent agent(const QString& name)
    {
        store.refresh();
        return store.views().agentNamed(name).value();
    }
    // Reads the saved mission straight from disk, past the store, to check what was really
    // written. A missing or unreadable file gives an empty object, so the comparison fails instead
    // of the test crashing.
    QJsonObject file(const QString& name) const
    {
        return Json::parseObject(Files::read(data.agentDir(name) + "/mission.json").value_or("")).value_or(QJsonObject());
    }
};

QStringList names(const QList<Person>& people)
{
    QStringList out;
    for (const Person& p : people) out << p.name;
    return out;
}

}  // namespace

TEST(MissionRoster, ALeadPersonWithPeopleAndAPlainMember)
{
    Team t;
    // Three kinds of seat: one tied to a known person, one with only a name, and one whose person
    // id has no file.
    const QJsonArray seats{QJsonObject{{"name", "Bo"}, {"person", "bo"}, {"sources", QJsonObject{{"hn", "agents"}}}},
                           QJsonObject{{"name", "scout"}, {"sources", QJsonObject{{"web", QJsonArray{"https://x.org"}}}}},
                           QJsonObject{{"name", "ghost"}, {"person", "gone"}, {"sources", QJsonObject{}}}};
    t.data.mission("mission-r", QJsonObject{{"title", "R"}, {"lead", "ada"}, {"satellites", seats}});
    const Agent agent = t.agent("mission-r");
    const QList<Entry> e = MissionRoster::entries(agent, t.people);
    // The lead always takes the first entry, and the three seats follow in the mission's order.
    ASSERT_EQ(e.size(), 4);

    EXPECT_EQ(e[0].kind, Entry::Kind::person);
    EXPECT_EQ(e[0].name, "Ada");
    EXPECT_TRUE(e[0].lead);
    EXPECT_EQ(e[0].note, "lead · writes the report");
    // A person brings their own color, whereas a plain member's color below depends on its place
    // among all the seat names.
    EXPECT_EQ(e[0].color, t.people.person("ada")->tint());
    EXPECT_EQ(MissionRoster::tooltip(e[0]), "Ada: click for their page");

    EXPECT_EQ(e[1].kind, Entry::Kind::person);
    EXPECT_EQ(e[1].name, "Bo");
    EXPECT_FALSE(e[1].lead);
    EXPECT_EQ(e[1].note, "HN “agents”");

    EXPECT_EQ(e[2].kind, Entry::Kind::member);
    EXPECT_EQ(e[2].name, "scout");
    EXPECT_EQ(e[2].note, "https://x.org");
    // The key joins mission and member, so members of the same name in two missions stay apart.
    EXPECT_EQ(e[2].key, "mission-r/scout");
    EXPECT_EQ(e[2].color, Palette::colorOfAgent("scout", {"Bo", "scout", "ghost"}));
    EXPECT_TRUE(e[2].canEdit);
    EXPECT_EQ(MissionRoster::tooltip(e[2]), "scout: click for its attributes");

    // A person id nobody has: a plain member of the seat's name.
    EXPECT_EQ(e[3].kind, Entry::Kind::member);
    EXPECT_EQ(e[3].name, "ghost");
    EXPECT_EQ(e[3].note, "the web");

    // The add menu: neither the lead nor a member's person.
    EXPECT_EQ(names(MissionRoster::addable(agent, t.people)), QStringList{"Cy"});
}

TEST(MissionRoster, NobodyYetAndTheLeadsEdit)
{
    Team t;
    t.data.mission("mission-team", QJsonObject{{"title", "T"}, {"satellites", QJsonArray{QJsonObject{{"name", "scout"}, {"sources", QJsonObject{}}}}}});
    t.data.mission("mission-solo", QJsonObject{{"title", "S"}, {"lead", "cy"}});
    t.data.mission("mission-lone", QJsonObject{{"title", "L"}, {"sources", QJsonObject{{"hn", "rust"}}}});

    const Agent team = t.agent("mission-team");
    const QList<Entry> e = MissionRoster::entries(team, t.people);
    // A team without a lead still gets an entry in the lead's place, followed by the one member.
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].name, "nobody yet");
    EXPECT_EQ(e[0].note, "add an agent with +");
    EXPECT_EQ(e[0].symbol, "person.fill.questionmark");
    // The placeholder has no name, so its key ends at the slash.
    EXPECT_EQ(e[0].key, "mission-team/");
    EXPECT_EQ(e[0].satellite, std::nullopt);
    EXPECT_FALSE(e[0].canEdit);  // the lead of a team offers no "Edit"
    EXPECT_TRUE(e[1].canEdit);
    // "Edit" on a member opens the editor on its place in the saved mission's draft.
    const AgentEditTarget member = MissionRoster::editTarget(team, QString("scout"), t.people);
    EXPECT_EQ(member.mission, "mission-team");
    // In the draft the lead is at index 0 and the members start at 1, so scout, the first member,
    // is at 1.
    EXPECT_EQ(member.index, 1);
    EXPECT_EQ(member.initial->name, "scout");
    // A name the draft lacks falls back to the lead.
    EXPECT_EQ(MissionRoster::editTarget(team, QString("nobody"), t.people).index, 0);

    // A lone lead person without sources reads the web, with no star.
    const QList<Entry> solo = MissionRoster::entries(t.agent("mission-solo"), t.people);
    ASSERT_EQ(solo.size(), 1);
    // Someone working alone isn't marked as lead; the mark is for people with a team.
    EXPECT_FALSE(solo[0].lead);
    // The mission names no sources, so the note shows those of Cy's own file.
    EXPECT_EQ(solo[0].note, "reads r/rust");
    EXPECT_EQ(names(MissionRoster::addable(t.agent("mission-solo"), t.people)), (QStringList{"Ada", "Bo"}));

    // Without members the missing lead is editable, on index 0.
    const Agent lone = t.agent("mission-lone");
    const QList<Entry> l = MissionRoster::entries(lone, t.people);
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].canEdit);
    const AgentEditTarget lead = MissionRoster::editTarget(lone, std::nullopt, t.people);
    EXPECT_EQ(lead.index, 0);
    // The lead has no entry among the satellites, so the editor starts from the mission's own
    // sources.
    EXPECT_EQ(lead.initial->hn, "rust");
    const AgentEditTarget fresh = MissionRoster::newAgent(lone);
    EXPECT_EQ(fresh.mission, "mission-lone");
    // No index means a new member rather than a change to one in the draft, so the editor starts
    // with an empty name.
    EXPECT_EQ(fresh.index, std::nullopt);
    EXPECT_EQ(fresh.initial->name, "");
    // Every call makes a new id, so two requests for a new agent of the same mission are still
    // told apart.
    EXPECT_NE(fresh.id, MissionRoster::newAgent(lone).id);
}

TEST(MissionRoster, PickingAPersonForAMissionWithoutALeadMakesThemLead)
{
    Team t;
    // The mission starts out paused and without a lead, to show that a pick fills the lead's place
    // and doesn't set the mission going again.
    t.data.mission("mission-p", QJsonObject{{"title", "P"}, {"satellites", QJsonArray{QJsonObject{{"name", "scout"}, {"sources", QJsonObject{}}}}}})
        .agentFile("mission-p", "done", "paused\n");
    MissionRoster::pick(*t.people.person("bo"), t.agent("mission-p"), t.store, t.people);
    EXPECT_EQ(t.file("mission-p").value("lead").toString(), "bo");
    // The new lead isn't added as a member as well, so scout stays the only one.
    EXPECT_EQ(t.file("mission-p").value("satellites").toArray().size(), 1);
    EXPECT_EQ(Files::read(t.data.agentDir("mission-p") + "/done").value_or(""), "paused\n");
    // Waits until the engine has finished before going through its calls; a pull still on its way
    // would otherwise be missed.
    ASSERT_TRUE(t.root.waitUntilDone());
    for (const QStringList& call : t.root.callArgs()) EXPECT_NE(call.value(0), "pull") << call.join(' ').toStdString();

    // With a lead, the next person joins as a member.
    MissionRoster::pick(*t.people.person("cy"), t.agent("mission-p"), t.store, t.people);
    const QJsonArray seats = t.file("mission-p").value("satellites").toArray();
    ASSERT_EQ(seats.size(), 2);
    // New members go to the end, so scout keeps place 0 and the color that depends on it.
    EXPECT_EQ(seats.at(1).toObject().value("person").toString(), "cy");
    EXPECT_EQ(t.file("mission-p").value("lead").toString(), "bo");
    t.store.refresh();
    // Bo leads and Cy is a member by now, so of the three only Ada can still be added. The refresh
    // is needed for the store to see the second pick.
    EXPECT_TRUE(MissionRoster::addable(*t.store.views().agentNamed("mission-p"), t.people).size() == 1);
}
