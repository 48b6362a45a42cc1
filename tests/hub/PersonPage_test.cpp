// The person page's core: the texts of a person with no missions, reports by
// name, putting on and taking off a mission, and deleting the person.
#include "hub/PersonPage.h"
#include "hub/HubState.h"
#include "app/Fuel.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeAlerts.h"
#include "support/FakeTrash.h"
#include "teamchat/ChatData.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the person page against mission, person and run files written to a test folder. Each test
// writes its files first, builds a PersonPage on the store and then compares whole sections as
// string lists, which the helpers here flatten from rows and agents. The later tests also change
// things through the page: they read the mission file or the trash to see what reached the disk,
// and ask the same page object again to see that it follows.
QStringList showPersonPage(const PersonPage::Rows& rows)
{
    QStringList out;
    for (const auto& [label, value] : rows) out << label + ": " + value;
    return out;
}

// Keeps the order of the agents, so comparing with a list of titles checks the sorting too.
QStringList titles(const QList<Agent>& agents)
{
    QStringList out;
    for (const auto& a : agents) out << a.title();
    return out;
}

// A file that can't be opened reads as empty bytes, so a check that some text is present fails
// instead of crashing.
QByteArray missionFile(const DataFolder& data, const QString& name)
{
    QFile f(data.agentDir(name) + "/mission.json");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PersonPage, APersonWithNoMissions)
{
    ChatData data;
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    // Neither mission names a satellite, so Ann is on none of them and both must come up as
    // candidates.
    data.mission("mission-a", QJsonObject{{"title", "Alpha"}});
    data.mission("mission-b", QJsonObject{{"title", "Beta"}});
    PersonPage page("ann", data.store(), People::shared());
    ASSERT_TRUE(page.person());
    // The time is passed in, so the usage texts don't depend on the day the test runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // The person object carries only an id and a name, so each of these rows shows its fallback
    // text.
    EXPECT_EQ(showPersonPage(page.who()), (QStringList{"Role: Agent", "About: Not written yet", "Reads: the web, for each mission's goal"}));
    EXPECT_EQ(showPersonPage(page.usage(now)), (QStringList{"Runs: 0 · 0 done", "Fuel: 0 tokens", "Last run: not yet"}));
    EXPECT_EQ(page.howTheyWork(), "No instructions yet: they follow each mission's.");
    EXPECT_TRUE(page.missions().isEmpty());
    EXPECT_EQ(titles(page.candidates()), (QStringList{"Alpha", "Beta"}));
    EXPECT_TRUE(page.work().isEmpty());
    Defaults::shared().setText("fuel.unit", "api");
    // The same page and the same time now give dollars: usage() looks the unit up on each call,
    // and row 1 is the fuel row.
    EXPECT_EQ(showPersonPage(page.usage(now)).at(1), "Fuel: $0.00 at API prices");
    // An id without a person can still be given to a page; person() is then empty, and callers
    // have to check it.
    EXPECT_FALSE(PersonPage("nobody", data.store(), People::shared()).person());
}

TEST(PersonPage, ReportsUnderTheirNameAndPutOnTakeOff)
{
    // Declared first, so it is destroyed last, after the page and the data that may still use the
    // engine.
    EngineRoot engine;
    ChatData data;
    data.person("ann", DataFolder::personObject("ann", "Ann", {{"role", "researcher"}}));
    // The satellite is tied to the person by the "person" id, here "ann", next to its own display
    // name "Ann".
    data.mission("mission-a", QJsonObject{{"title", "Alpha"},
                                          {"satellites", QJsonArray{ChatData::satellite("Ann", {{"person", "ann"}})}}});
    data.mission("mission-b", QJsonObject{{"title", "Beta"}});
    // Runs go from 1 to 25 March at 08:00 with results R0 to R24, so i = 24 gives 20260325-080000
    // and the newest result, R24.
    for (int i = 0; i < 25; ++i)
        data.run("mission-a", QString("202603%1-080000").arg(i + 1, 2, 10, QChar('0'))).status("done").kind("pull").satellite("Ann").result("R" + QString::number(i));
    // This run and the next belong to the same mission but not to Ann: of 27 runs only 25 may
    // count as hers.
    data.run("mission-a", "20260301-090000").status("done").kind("pull").satellite("Bo");
    data.run("mission-a", "20260301-100000").status("done").kind("pull");
    PersonPage page("ann", data.store(), People::shared());
    EXPECT_EQ(titles(page.missions()), QStringList{"Alpha"});
    EXPECT_EQ(page.reports().size(), 25);
    EXPECT_EQ(showPersonPage(page.usage(QDateTime(QDate(2026, 3, 26), QTime(8, 5)))).first(), "Runs: 25 · 25 done");
    // The work list stops at 20 of the 25 reports and starts with the newest.
    EXPECT_EQ(page.work().size(), 20);
    EXPECT_EQ(page.work().first().text, "R24");
    EXPECT_EQ(page.roleText(), "researcher");

    const std::optional<Agent> beta = data.store().views().agentNamed("mission-b");
    ASSERT_TRUE(beta);
    page.putOn(*beta);
    // The match includes the space after the colon, so it depends on how the JSON is laid out as
    // well as on its content.
    EXPECT_TRUE(missionFile(data, "mission-b").contains("\"person\": \"ann\""));
    // Called for its effect alone, before the page's lists are read again; the result is dropped.
    data.store();
    EXPECT_EQ(titles(page.missions()), (QStringList{"Alpha", "Beta"}));
    EXPECT_TRUE(page.candidates().isEmpty());

    page.takeOff(*data.store().views().agentNamed("mission-a"));
    // The search is case-sensitive and includes the quotes, so it looks for the id "ann" and would
    // not trip over the display name "Ann".
    EXPECT_FALSE(missionFile(data, "mission-a").contains("\"ann\""));
    data.store();
    EXPECT_EQ(titles(page.missions()), QStringList{"Beta"});
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(PersonPage, DeleteAsksThenTrashesTheFileAndShowsTheNewAgentPage)
{
    EngineRoot engine;
    ChatData data;
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    // Neither fake is handed to the page or the state. They work by existing, so both must be
    // alive during the two confirmDelete calls.
    FakeAlerts alerts;
    FakeTrash trash;
    QTemporaryDir dir;
    // Lives in the temporary folder and is declared before the state, which keeps a pointer to it
    // and so must go first.
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::person("ann"));
    PersonPage page("ann", data.store(), People::shared());

    // Answers are indexes into the button list: 1 is Cancel, 0 is Delete.
    alerts.answerWith(1);  // Cancel
    page.confirmDelete(state);
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().message, "Delete Ann?");
    EXPECT_EQ(alerts.shown().first().informative, PersonPage::deleteInformative());
    EXPECT_EQ(alerts.shown().first().buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_TRUE(page.person());
    EXPECT_TRUE(trash.trashed.isEmpty());

    alerts.answerWith(0);
    page.confirmDelete(state);
    EXPECT_EQ(trash.trashed, QStringList{data.peopleDir() + "/ann.json"});
    // The page object outlives its person: person() turns empty once the file is gone.
    EXPECT_FALSE(page.person());
    EXPECT_EQ(state.selection(), HubSelection::newAgent());
    EXPECT_TRUE(engine.waitUntilDone());
}
