/*
 * Checks how the agent editor turns a satellite's source fields into rows and back, and where the
 * edited satellite ends up. The model tests build rows from a satellite, change them by row id and
 * read the outcome from result(). The HubCommit tests then pass such a result on: without a
 * mission id it changes the hub's draft, with the id of a saved mission it rewrites that mission's
 * file and leaves the draft alone. If the store does not have the mission, the draft takes the
 * result.
 */
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Features.h"
#include "base/Files.h"
#include "base/Json.h"
#include "missions/AgentEditorModel.h"
#include "hub/HubState.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using Kind = SourceRow::Kind;
using Sat = MissionDraft::Satellite;

// Edits place 0 of the draft: the empty second field means that no saved mission is meant.
AgentEditTarget targetOf(const Sat& sat)
{
    return {QUuid::createUuid(), std::nullopt, 0, sat};
}

// Leaves out the row ids, so that expected rows can be written as kind and value alone.
QList<std::pair<Kind, QString>> shape(const QList<SourceRow>& rows)
{
    QList<std::pair<Kind, QString>> out;
    for (const SourceRow& r : rows) out << std::pair{r.kind, r.value};
    return out;
}

Sat named(const QString& name)
{
    Sat s;
    s.name = name;
    return s;
}

}  // namespace

TEST(SourceRow, KindsKeepTheirRawValuesAndMenuOrder)
{
    QStringList raws;
    for (Kind k : SourceRow::kinds()) {
        raws << SourceRow::raw(k);
        // Each raw text must lead back to its kind; a kind missing from either direction would be
        // caught here.
        EXPECT_EQ(SourceRow::kindOf(SourceRow::raw(k)), k);
    }
    EXPECT_EQ(raws, (QStringList{"web", "reddit", "hn", "track", "mine"}));
    EXPECT_EQ(SourceRow::kindOf("rss"), std::nullopt);
    EXPECT_EQ(SourceRow::label(Kind::track), "USPS tracking number");
    EXPECT_EQ(SourceRow::placeholder(Kind::mine), "");
}

TEST(SourceRow, RowsComeOutInKindOrderAndResultGivesTheNormalForm)
{
    struct Case {
        const char* what;
        Sat sat;
        QList<std::pair<Kind, QString>> rows;
        Sat saved;  // sources of the result
    };
    auto sat = [](QString web, QString reddit, QString hn, QString track, bool mine) {
        Sat s;
        s.web = web;
        s.reddit = reddit;
        s.hn = hn;
        s.track = track;
        s.mine = mine;
        return s;
    };
    // The first case, traced: " a ,, b\t," splits at the commas into " a ", "", " b\t" and "".
    // Trimming gives a and b, the empty items make no row, and the result joins the two again as
    // "a, b". So opening and saving without a change can still tidy the text.
    const QList<Case> cases{
        {"blanks around items and an empty item", sat(" a ,, b\t,", "", "", "", false),
         {{Kind::web, "a"}, {Kind::web, "b"}}, sat("a, b", "", "", "", false)},
        {"r/ is removed anywhere", sat("", "r/ClaudeAI, r/rust, my r/x", "", "", false),
         {{Kind::reddit, "ClaudeAI"}, {Kind::reddit, "rust"}, {Kind::reddit, "my x"}},
         sat("", "ClaudeAI, rust, my x", "", "", false)},
        {"a blank hn makes no row and saves empty", sat("", "", "   ", "", false), {}, sat("", "", "", "", false)},
        {"hn keeps its text untrimmed in the row", sat("", "", " agents ", "", false), {{Kind::hn, " agents "}},
         sat("", "", "agents", "", false)},
        {"all kinds in order", sat("w", "r", "h", "T1, T2", true),
         {{Kind::web, "w"}, {Kind::reddit, "r"}, {Kind::hn, "h"}, {Kind::track, "T1"}, {Kind::track, "T2"}, {Kind::mine, ""}},
         sat("w", "r", "h", "T1, T2", true)},
        {"no sources at all", sat("", "", "", "", false), {}, sat("", "", "", "", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sat in = c.sat;
        // Name and model have no rows, so they must come through the model unchanged.
        in.name = "Scout";
        in.model = "haiku";
        const AgentEditorModel m(targetOf(in));
        EXPECT_EQ(shape(m.rows()), c.rows);
        const Sat out = m.result();
        EXPECT_EQ(out.id, in.id);
        EXPECT_EQ(out.name, "Scout");
        EXPECT_EQ(out.model, "haiku");
        EXPECT_EQ(std::tie(out.web, out.reddit, out.hn, out.track, out.mine),
                  std::tie(c.saved.web, c.saved.reddit, c.saved.hn, c.saved.track, c.saved.mine));
    }
}

// The first hn row decides even when it is blank; a filled second row does not stand in for it.
TEST(AgentEditorModel, OnlyTheFirstHnRowCounts)
{
    AgentEditorModel m(targetOf(Sat()));
    m.addRow(Kind::hn);
    m.addRow(Kind::track);
    m.setKind(m.rows().at(1).id, Kind::hn);  // a second hn row, made by switching a row's kind
    m.setValue(m.rows().at(1).id, "later");
    EXPECT_EQ(m.result().hn, "");  // the first is blank
    m.setValue(m.rows().at(0).id, " first ");
    EXPECT_EQ(m.result().hn, "first");
}

TEST(AgentEditorModel, WebRowSwitchedToMineDropsItsText)
{
    Sat s;
    s.web = "price of things";
    AgentEditorModel m(targetOf(s));
    // Switching changes only the kind. The result is gathered by each row's present kind, so the
    // old text no longer counts as a web source.
    m.setKind(m.rows().first().id, Kind::mine);
    EXPECT_EQ(m.rows().first().value, "price of things");  // kept in the row, hidden
    const Sat out = m.result();
    EXPECT_TRUE(out.mine);
    EXPECT_EQ(out.web, "");
}

TEST(AgentEditorModel, AddSourceLeavesOutHnAndMineOnceTheyExist)
{
    AgentEditorModel m(targetOf(Sat()));
    EXPECT_EQ(m.addable(), SourceRow::kinds());
    m.addRow(Kind::hn);
    m.addRow(Kind::mine);
    EXPECT_EQ(m.addable(), (QList<Kind>{Kind::web, Kind::reddit, Kind::track}));
    // Removes the hn row, which was added first. The kind is then offered again at its usual place
    // in the menu, between reddit and track, not at the end.
    m.removeRow(m.rows().first().id);
    EXPECT_EQ(m.addable(), (QList<Kind>{Kind::web, Kind::reddit, Kind::hn, Kind::track}));
}

TEST(HubCommit, TableOnTheDraft)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    AgentStore store(TestHome::dataFolder(), QString());
    People people(TestHome::dataFolder());
    HubState state;
    // The index and the result together choose the action: an index alone removes, both replace, a
    // result alone appends, and neither changes nothing. Index 3 is one past the three names and
    // must be ignored, not treated as an append.
    struct Case {
        const char* what;
        std::optional<int> index;
        std::optional<QString> result;
        QStringList names;
    };
    const QList<Case> cases{
        {"remove the lead: the next one leads", 0, std::nullopt, {"b", "c"}},
        {"replace", 1, "x", {"a", "x", "c"}},
        {"append", std::nullopt, "x", {"a", "b", "c", "x"}},
        {"nothing", std::nullopt, std::nullopt, {"a", "b", "c"}},
        {"an index past the end", 3, "x", {"a", "b", "c"}},
        // A saved mission that is not in the store: the draft takes the result.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionDraft d;
        d.satellites = {named("a"), named("b"), named("c")};
        // Every case starts from a fresh a, b, c, so no case depends on the one before.
        state.setDraft(d);
        std::optional<Sat> result;
        if (c.result) result = named(*c.result);
        HubCommit::commit({QUuid::createUuid(), std::nullopt, c.index, std::nullopt}, result, store, state, people);
        QStringList names;
        for (const Sat& s : state.draft().satellites) names << s.name;
        EXPECT_EQ(names, c.names);
    }
    // The mission id names nothing in the store, so the satellite is appended to the draft, which
    // grows from one to two.
    MissionDraft d;
    d.satellites = {named("a")};
    state.setDraft(d);
    HubCommit::commit({QUuid::createUuid(), QString("mission-gone"), std::nullopt, std::nullopt}, named("b"), store, state,
                      people);
    EXPECT_EQ(state.draft().satellites.size(), 2);
}

namespace {

// A saved team mission in the test home, the store and the people over it.
struct SavedTeam {
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    // Members are built in the order they are declared: root has to stand before store, which
    // takes its path.
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    AgentStore store{TestHome::dataFolder(), root.path()};
    People people{TestHome::dataFolder()};
    HubState state;

    SavedTeam()
    {
        Features::set(Feature::missions, true);
        people.setStore(People::storeOf(store));
        // Written without a lead and without a person for Scout, so a test can tell that the
        // commit added them.
        const QJsonArray satellites{QJsonObject{{"name", "Scout"}, {"sources", QJsonObject{{"web", QJsonArray{"a"}}}}}};
        data.mission("mission-news", QJsonObject{{"title", "News"}, {"satellites", satellites}})
            .agentFile("mission-news", "done", "paused\n");
        // The mission's files must be on disk before this, or the store would not find the mission
        // and a commit would go to the draft.
        store.refresh();
        MissionDraft draft;
        // A marker: a commit to the saved mission must leave this title in place.
        draft.title = "Untouched";
        state.setDraft(draft);
    }
    // The body of a destructor runs before the members are destroyed, so the wait ends while the
    // store and the folders still exist.
    ~SavedTeam() { EXPECT_TRUE(root.waitUntilDone()); }

    // Reads the file anew at each call, so it shows what was really written. A missing or
    // unreadable file gives an empty object, and the checks fail instead of crashing.
    QJsonObject file() const
    {
        return Json::parseObject(Files::read(data.agentDir("mission-news") + "/mission.json").value_or(""))
            .value_or(QJsonObject());
    }
};

}  // namespace

TEST(HubCommit, SavedMissionIsRewrittenWithItsPeopleAndResumed)
{
    SavedTeam t;
    Sat scout = named("Scout");
    scout.reddit = "rust";
    // In a saved team index 0 is the lead, so index 1 is the first entry of the satellites array,
    // Scout.
    HubCommit::commit({QUuid::createUuid(), QString("mission-news"), 1, std::nullopt}, scout, t.store, t.state, t.people);

    const QJsonArray satellites = t.file().value("satellites").toArray();
    ASSERT_EQ(satellites.size(), 1);
    // The editor's text "rust" is stored in the file as an array with one item.
    EXPECT_EQ(satellites.at(0).toObject().value("sources").toObject().value("reddit"), (QJsonArray{"rust"}));
    EXPECT_TRUE(t.file().contains("lead"));  // people were made for the lead and the satellite
    EXPECT_FALSE(satellites.at(0).toObject().value("person").toString().isEmpty());
    // The fixture wrote this file to mark the mission as done; the commit takes it away, which
    // resumes the mission.
    EXPECT_FALSE(QFile::exists(t.data.agentDir("mission-news") + "/done"));
    EXPECT_EQ(t.state.draft().title, "Untouched");
}

TEST(HubCommit, AnIndexPastTheSavedTeamChangesNothing)
{
    SavedTeam t;
    const QByteArray before = Files::read(t.data.agentDir("mission-news") + "/mission.json").value_or("");
    // The team is the lead at 0 and Scout at 1, so 2 is the first index past the end. It must not
    // append: the file keeps its bytes and the mission stays done.
    HubCommit::commit({QUuid::createUuid(), QString("mission-news"), 2, std::nullopt}, named("Late"), t.store, t.state,
                      t.people);
    EXPECT_EQ(Files::read(t.data.agentDir("mission-news") + "/mission.json").value_or(""), before);
    EXPECT_TRUE(QFile::exists(t.data.agentDir("mission-news") + "/done"));
    EXPECT_EQ(t.state.draft().title, "Untouched");
}
