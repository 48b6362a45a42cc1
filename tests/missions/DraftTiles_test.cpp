// The mission form's draft roster as data: shown names, what each agent reads,
// the lead's note and star, colours by position, and the add menu.
#include "missions/DraftTiles.h"

#include "agents/People.h"
#include "app/Palette.h"
#include "support/DataFolder.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using Sat = MissionDraft::Satellite;

Sat sat(const QString& name, const QString& reddit = {}, const QString& hn = {}, const QString& web = {})
{
    Sat s;
    s.name = name;
    s.reddit = reddit;
    s.hn = hn;
    s.web = web;
    return s;
}

}  // namespace

TEST(DraftTiles, ReadsAndNotes)
{
    Sat tracker = sat("parcel");
    tracker.track = "EB1";
    tracker.mine = true;
    struct Case {
        const char* what;
        Sat satellite;
        QString reads;
    } const cases[] = {
        {"nothing", sat(""), "tap to set what it reads"},
        {"reddit as typed, hn, web", sat("a", "ClaudeAI, rust", "agents", "M5 price"),
         "r/ClaudeAI, rust · HN “agents” · M5 price"},
        {"web only", sat("a", {}, {}, "https://x.org"), "https://x.org"},
        {"tracking and calendar are not shown", tracker, "tap to set what it reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DraftTiles::reads(c.satellite), c.reads);
    }
}

TEST(DraftTiles, ANewDraftThenATeam)
{
    People people(TestHome::dataFolder());
    MissionDraft draft;
    QList<DraftTiles::Tile> t = DraftTiles::tiles(draft, people);
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].name, "new agent");
    EXPECT_EQ(t[0].note, "tap to set what it reads");
    EXPECT_FALSE(t[0].lead);

    draft.satellites = {sat("lead", "ClaudeAI", "agents", "M5 price"), sat("  ")};
    t = DraftTiles::tiles(draft, people);
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[0].lead);
    EXPECT_EQ(t[0].note, "lead · r/ClaudeAI · HN “agents” · M5 price");
    EXPECT_EQ(t[1].name, "  ");  // a name of blanks is shown as it is
    EXPECT_FALSE(t[1].lead);

    // Removing the lead makes the next one lead-less again: one agent, no star.
    draft.satellites.removeFirst();
    EXPECT_FALSE(DraftTiles::tiles(draft, people)[0].lead);
}

TEST(DraftTiles, ColoursByPositionOrByPerson)
{
    DataFolder data(TestHome::dataFolder());
    data.person("ada", DataFolder::personObject("ada", "Ada", {{"color", "gray"}}));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    People people(TestHome::dataFolder());
    const QList<QColor> colors = Palette::agentColors();
    MissionDraft draft;
    draft.satellites.clear();
    for (qsizetype i = 0; i < colors.size() + 1; ++i) draft.satellites << sat(QString::number(i));
    draft.satellites[1].person = QString("ada");
    draft.satellites[2].person = QString("gone");
    const QList<DraftTiles::Tile> t = DraftTiles::tiles(draft, people);
    EXPECT_EQ(t[0].color, colors[0]);
    EXPECT_EQ(t[1].color, people.person("ada")->tint());
    EXPECT_NE(t[1].color, colors[1]);
    EXPECT_EQ(t[2].color, colors[2]);  // a person not found keeps its position's colour
    EXPECT_EQ(t.last().color, colors[0]);  // colours repeat after the last

    // The add menu leaves out people already on the draft.
    QStringList offered;
    for (const Person& p : DraftTiles::addable(draft, people)) offered << p.name;
    EXPECT_EQ(offered, QStringList{"Bo"});
    draft.satellites << Sat(*people.person("bo"));
    EXPECT_TRUE(DraftTiles::addable(draft, people).isEmpty());

    const AgentEditTarget edit = DraftTiles::edit(draft, 1);
    EXPECT_EQ(edit.mission, std::nullopt);
    EXPECT_EQ(edit.index, 1);
    EXPECT_EQ(edit.initial, draft.satellites[1]);
    const AgentEditTarget fresh = DraftTiles::newAgent();
    EXPECT_EQ(fresh.index, std::nullopt);
    EXPECT_EQ(fresh.initial->name, "");
    EXPECT_FALSE(fresh.initial->mine);
}
