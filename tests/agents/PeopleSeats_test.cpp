// People on missions: committing a draft's members and adopting older missions' leads and members.
#include "agents/MissionFiles.h"
#include "agents/People.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Text that does not parse becomes an empty object instead of a failure, so a typo in a test's
// JSON shows up later as missing fields.
QJsonObject object(const char* json)
{
    return Json::parseObject(QByteArray(json)).value_or(QJsonObject());
}

// Reads the file again on each call, so the tests check what was saved and not what `People` holds
// in memory. An unreadable file gives a default `Mission`, which is why callers assert `lead` or
// `satellites` before dereferencing them.
Mission readMission(const DataFolder& data, const QString& agent)
{
    return Mission::read(data.agentDir(agent) + QStringLiteral("/mission.json")).value_or(Mission());
}

// Leaving out `person` gives an unlinked member, the case in which `commit` has to make a new
// person.
People::Member member(const QString& name, std::optional<QString> person = std::nullopt)
{
    People::Member m;
    m.name = name;
    m.person = person;
    return m;
}

// Lists plain files only, so a folder set up to block a person's file is not counted. `QDir` sorts
// by name by default, which lets two listings be compared directly.
QStringList peopleFiles(const DataFolder& data)
{
    return QDir(data.peopleDir()).entryList(QDir::Files);
}

// What `adoptMode` prints.
QString runAdoptMode(People& people, int* status)
{
    // `adoptMode` writes to a C stream, so a temporary file stands in for standard output; it
    // disappears when closed.
    FILE* out = std::tmpfile();
    *status = People::adoptMode(people, out);
    // The stream was just written to, and C requires a reposition before reading from it; without
    // this the loop would also start at the end and read nothing.
    std::rewind(out);
    QByteArray text;
    char buffer[4096];
    // A read of 0 bytes ends the loop. Each chunk is appended with its own length, since `fread`
    // adds no terminating zero.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, qsizetype(n));
    std::fclose(out);
    return QString::fromUtf8(text);
}

}  // namespace

TEST(PeopleSeats, CommitNamesUnnamedMembersByDefault)
{
    // Holds the time still so that the `created` stamp can be compared exactly.
    FakeClock clock(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    DataFolder data;
    // Takes the default name of a watch mission in lower case. "Watcher" then counts as taken
    // although the case differs, and the commit below has to add the title: "Watcher of Prices".
    data.person("w-1", DataFolder::personObject("w-1", "watcher"));
    People people(data.path());

    // A name of spaces alone counts as unnamed. `commit` writes the chosen name and the new
    // person's id back into this list.
    QList<People::Member> one{member("  ")};
    people.commit(one, "Prices", "watch");
    ASSERT_TRUE(one[0].person);
    EXPECT_EQ(one[0].name, "Watcher of Prices");
    const auto made = people.person(*one[0].person);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Watcher of Prices");
    // The id is the name in lower case with hyphens for spaces, followed by a drawn suffix.
    EXPECT_TRUE(made->id.startsWith("watcher-of-prices-"));
    // `created` is in seconds with a fraction, while the clock gives milliseconds.
    EXPECT_EQ(made->created, double(clock.now().toMSecsSinceEpoch()) / 1000.0);

    // With more than one member the first becomes the lead and the others are numbered by position
    // counting from 1, so index 1 is "Agent 2".
    QList<People::Member> two{member(""), member("\t")};
    people.commit(two, "News", "orbit");
    EXPECT_EQ(two[0].name, "Lead");
    EXPECT_EQ(two[1].name, "Agent 2");

    // The rows share one data folder, so their order matters: "orbit" takes the plain "Agent", and
    // "task", which falls back to the same name, must then become "Agent of T".
    const struct { const char* kind; const char* name; } singles[] = {
        {"heartbeat", "Heartbeat"}, {"orbit", "Agent"}, {"task", "Agent of T"}};
    for (const auto& c : singles) {
        QList<People::Member> list{member("")};
        people.commit(list, "T", c.kind);
        EXPECT_EQ(list[0].name, c.name) << c.kind;
    }
    // A name the user typed is kept even when taken.
    QList<People::Member> typed{member("Agent")};
    people.commit(typed, "Radar", "orbit");
    EXPECT_EQ(typed[0].name, "Agent");
}

TEST(PeopleSeats, CommitKeepsTypedNamesAndWhatTheFormOwns)
{
    DataFolder data;
    // Sets fields that a member does not pass on here, to show that linking a member to this
    // person leaves them alone. The empty `vacation` is deliberate: present but empty must not
    // turn into unset.
    data.person("ann-1", DataFolder::personObject("ann-1", "Ann", object(R"({"role":"Scout","voice":"bm_lewis",
                 "color":"red","vacation":"","toolsOff":["WebFetch"],"about":"Me","instructions":"Do","sayAs":"an"})")));
    People people(data.path());
    // The spaces around the name are trimmed both in the list and in the stored person.
    People::Member existing = member("  Annie ", QStringLiteral("ann-1"));
    existing.model = "opus";
    existing.sources.reddit = {"news"};
    People::Member typed = member("Ann");  // the same name as someone else: kept as typed
    // Names an id with no person behind it; `commit` must replace it with a new person's id and
    // not keep the dangling link.
    People::Member stale = member("Cy", QStringLiteral("gone-0000"));
    QList<People::Member> list{existing, typed, stale};
    people.commit(list, "Daily", "orbit");

    EXPECT_EQ(list[0].person, "ann-1");
    EXPECT_EQ(list[0].name, "Annie");
    const Person ann = *people.person("ann-1");
    // Name, model and sources come from the member, while the fields checked after them must
    // survive from the stored person.
    EXPECT_EQ(ann.name, "Annie");
    EXPECT_EQ(ann.model, "opus");
    EXPECT_EQ(ann.sources.reddit, QStringList{"news"});
    EXPECT_EQ(ann.role, "Scout");
    EXPECT_EQ(ann.about, "Me");
    EXPECT_EQ(ann.instructions, "Do");
    EXPECT_EQ(ann.voice, "bm_lewis");
    EXPECT_EQ(ann.color, "red");
    EXPECT_EQ(ann.vacation, "");
    EXPECT_EQ(ann.sayAs, "an");
    EXPECT_EQ(ann.toolsOff, QStringList{"WebFetch"});
    // Updating a person keeps the original creation time instead of stamping it anew.
    EXPECT_EQ(ann.created, 700000000.5);

    EXPECT_EQ(list[1].name, "Ann");
    EXPECT_NE(list[1].person, "ann-1");
    EXPECT_TRUE(list[1].person->startsWith("ann-"));

    ASSERT_TRUE(list[2].person);
    EXPECT_NE(*list[2].person, "gone-0000");
    EXPECT_TRUE(people.person(*list[2].person));
    // Ann, the second Ann and Cy: linking to `ann-1` updated that person and added none.
    EXPECT_EQ(people.all().size(), 3);
}

TEST(PeopleSeats, CommitLeavesTheMemberUnlinkedWhenThePersonCannotBeWritten)
{
    DataFolder data;
    People people(data.path());
    // Every id the commit can draw is a folder where the person's file should go.
    people.setDrawForTesting([](int) { return QStringLiteral("abcd"); });
    // A folder at this path makes writing the file fail. The draw is constant, so another attempt
    // for "Rita" gives `rita-abcd` again.
    QDir().mkpath(data.peopleDir() + "/rita-abcd.json");
    QList<People::Member> list{member("Rita")};
    people.commit(list, "T", "orbit");
    // A failed write must not leave the member pointing at a person who does not exist; the typed
    // name stays.
    EXPECT_FALSE(list[0].person);
    EXPECT_EQ(list[0].name, "Rita");
    EXPECT_TRUE(TestHome::readLog().contains("people: could not save rita-abcd\n"));
}

TEST(PeopleSeats, AdoptGivesLeadsAndMembersPeopleOnceAndLogsIt)
{
    FakeClock clock(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    DataFolder data;
    // The existing person already holds the name "Lead", which forces the new lead of
    // `mission-news` to take the title as well. `mission-done` has a lead whose person exists and
    // no members, so there is nothing to adopt in it.
    data.person("lead-1", DataFolder::personObject("lead-1", "Lead"))
        .mission("mission-news", object(R"({"title":"Morning news","model":"opus","effort":"high",
                    "sources":{"reddit":["news"]},"satellites":[
                    {"name":"Scout","sources":{"web":["a.com"]},"model":"haiku"},
                    {"name":"Reader","person":"lead-1"},
                    {"name":"Scout"}],"future":1})"))
        .mission("mission-watch", object(R"({"title":"Prices","kind":"watch"})"))
        .mission("mission-done", object(R"({"title":"Done","lead":"lead-1"})"));
    People people(data.path());
    // Marks where the log stands now, so lines from before this adoption are left out of the
    // checks below.
    const qsizetype logStart = TestHome::readLog().size();
    const QByteArray doneBefore = Files::read(data.agentDir("mission-done") + "/mission.json").value_or("");

    // Starts at a value other than success, so the check proves that `adoptMode` set it.
    int status = -1;
    const QString printed = runAdoptMode(people, &status);
    EXPECT_EQ(status, 0);

    const Mission news = readMission(data, "mission-news");
    ASSERT_TRUE(news.lead);
    const auto lead = people.person(*news.lead);
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->name, "Lead of Morning news");
    EXPECT_TRUE(QRegularExpression("^lead-of-morning-news-[0-9a-f]{4}$").match(lead->id).hasMatch());
    // A mission's own sources, model and effort pass to the person made for its lead.
    EXPECT_EQ(lead->sources.reddit, QStringList{"news"});
    EXPECT_EQ(lead->model, "opus");
    EXPECT_EQ(lead->effort, "high");
    EXPECT_EQ(lead->created, double(clock.now().toMSecsSinceEpoch()) / 1000.0);
    // These stay unset, which is different from being set to an empty value.
    EXPECT_FALSE(lead->voice || lead->color || lead->toolsOff || lead->sayAs || lead->vacation);
    EXPECT_TRUE(lead->role.isEmpty() && lead->about.isEmpty() && lead->instructions.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(data.agents() + "/person-" + lead->id + "/persona.md"));
    EXPECT_EQ(Files::read(data.agents() + "/person-" + lead->id + "/agent.json").value_or(""), People::agentSettings());

    // The mission file is written with sorted keys, keeping what this program does not know.
    const QByteArray newsBytes = Files::read(data.agentDir("mission-news") + "/mission.json").value_or("");
    // Parsing and writing the bytes again must change nothing, which holds only if the file is
    // already in the form `Json::write` produces.
    EXPECT_EQ(newsBytes, Json::write(*Json::parseObject(newsBytes)));
    EXPECT_TRUE(newsBytes.contains("\"future\": 1"));
    EXPECT_TRUE(newsBytes.contains("\"lead\": \"" + lead->id.toUtf8() + "\""));

    ASSERT_TRUE(news.satellites);
    const auto& seats = *news.satellites;
    ASSERT_EQ(seats.size(), 3);
    EXPECT_EQ(seats[1].person, "lead-1");
    ASSERT_TRUE(seats[0].person && seats[2].person);
    // Two members of the same name get a person each; equal names are not merged.
    EXPECT_NE(*seats[0].person, *seats[2].person);
    const Person scout = *people.person(*seats[0].person);
    EXPECT_EQ(scout.name, "Scout");
    EXPECT_EQ(scout.sources.web, QStringList{"a.com"});
    EXPECT_EQ(scout.model, "haiku");
    EXPECT_EQ(people.person(*seats[2].person)->name, "Scout");  // members keep their names, even twice

    const Mission watch = readMission(data, "mission-watch");
    ASSERT_TRUE(watch.lead);
    // Nobody is called "Watcher" in this folder, so the name needs no title added.
    EXPECT_EQ(people.person(*watch.lead)->name, "Watcher");

    EXPECT_EQ(Files::read(data.agentDir("mission-done") + "/mission.json").value_or(""), doneBefore);

    // Missions come in folder order, with the lead before the members. Reader and `mission-done`
    // have no line because their people already exist.
    const QStringList expected{
        "people: mission-news's Lead of Morning news is now " + lead->id,
        "people: mission-news/Scout is now " + *seats[0].person,
        "people: mission-news/Scout is now " + *seats[2].person,
        "people: mission-watch's Watcher is now " + *watch.lead,
    };
    EXPECT_EQ(printed, expected.join('\n') + '\n');
    const QString log = TestHome::readLog().mid(logStart);
    for (const QString& line : expected) EXPECT_TRUE(log.contains(line + '\n')) << line.toStdString();
    EXPECT_FALSE(log.contains("people: saved"));
    // `lead-1`, the new lead, two Scouts and the Watcher.
    EXPECT_EQ(people.all().size(), 5);

    // A second run finds nothing to do.
    const QStringList files = peopleFiles(data);
    const QByteArray newsAfter = Files::read(data.agentDir("mission-news") + "/mission.json").value_or("");
    EXPECT_EQ(runAdoptMode(people, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(peopleFiles(data), files);
    EXPECT_EQ(Files::read(data.agentDir("mission-news") + "/mission.json").value_or(""), newsAfter);
}

TEST(PeopleSeats, AdoptNamesALeadBySeatNameRules)
{
    DataFolder data;
    // Missions are adopted from a to e, and each name taken counts for the next. An empty role
    // falls back to the kind, as in b. An empty `satellites` list counts as a lone agent, so d
    // wants "Agent", finds it taken by c and becomes "Agent of D"; e likewise finds a's "Editor"
    // taken.
    data.mission("a", object(R"({"title":"A","role":"Editor"})"))
        .mission("b", object(R"({"title":"B","role":"","kind":"heartbeat"})"))
        .mission("c", object(R"({"title":"C"})"))
        .mission("d", object(R"({"title":"D","satellites":[]})"))
        .mission("e", object(R"({"title":"E","role":"Editor"})"));
    People people(data.path());
    people.adopt();
    const struct { const char* agent; const char* name; } cases[] = {
        {"a", "Editor"}, {"b", "Heartbeat"}, {"c", "Agent"}, {"d", "Agent of D"}, {"e", "Editor of E"}};
    for (const auto& c : cases) {
        const Mission m = readMission(data, c.agent);
        ASSERT_TRUE(m.lead) << c.agent;
        EXPECT_EQ(people.person(*m.lead)->name, QString::fromUtf8(c.name)) << c.agent;
    }
}

TEST(PeopleSeats, AdoptNamesNoLeadWhosePersonCouldNotBeWritten)
{
    DataFolder data;
    data.mission("m", object(R"({"title":"M","satellites":[{"name":"Scout"}]})"));
    People people(data.path());
    // A constant draw makes the ids predictable: `lead-0000` and `scout-0000`.
    people.setDrawForTesting([](int) { return QStringLiteral("0000"); });
    // Every id the adoption can draw is a folder where its file should go.
    QDir().mkpath(data.peopleDir() + "/lead-0000.json");
    QDir().mkpath(data.peopleDir() + "/scout-0000.json");
    people.adopt();
    const Mission m = readMission(data, "m");
    // The mission on disk must not name people whose files could not be written, neither as lead
    // nor as member.
    EXPECT_FALSE(m.lead);
    ASSERT_TRUE(m.satellites && m.satellites->size() == 1);
    EXPECT_FALSE((*m.satellites)[0].person);
    EXPECT_TRUE(TestHome::readLog().contains("people: could not save lead-0000\n"));
}

namespace {

// The person ids every mission on disk names, as lead or member.
QSet<QString> namedPeople(const QString& dataFolder)
{
    // Built from the mission files and not from `People`, so it shows what a fresh start would
    // find. A set counts an id once even if several seats name it.
    QSet<QString> named;
    for (const Agent& agent : MissionFiles::allMissions(dataFolder + "/agents")) {
        if (!agent.mission) continue;
        if (agent.mission->lead) named.insert(*agent.mission->lead);
        for (const Mission::Satellite& s : agent.mission->satellites.value_or(QList<Mission::Satellite>()))
            if (s.person) named.insert(*s.person);
    }
    return named;
}

}  // namespace

TEST(PeopleSeats, AdoptCutShortAtAnyMissionSaveLeavesNoPersonThatNoSeatNames)
{
    DataFolder data;
    data.mission("mission-news", object(R"({"title":"News","satellites":[{"name":"Scout"},{"name":"Editor"}]})"))
        .mission("mission-watch", object(R"({"title":"Watch","kind":"watch"})"));
    People people(data.path());
    People::Store store = people.store();
    // Keeps the original function, because the replacement below still has to do the real save;
    // calling `store.saveMission` there would call itself.
    const auto save = store.saveMission;
    // What a crash just before each mission save would leave on disk: every person file
    // written so far must be named by a saved mission, or a later adoption makes it again.
    QStringList orphans;
    store.saveMission = [&](const Mission& mission, const QString& name) {
        // Taken before the real save, so the mission being saved does not count yet. When
        // `mission-watch` is saved, the three people of `mission-news` may be on disk, but the
        // Watcher's file must not be there.
        const QSet<QString> named = namedPeople(data.path());
        for (const QString& file : peopleFiles(data)) {
            const QString id = QFileInfo(file).completeBaseName();
            if (!named.contains(id)) orphans << id;
        }
        save(mission, name);
    };
    people.setStore(store);
    people.adopt();
    EXPECT_TRUE(orphans.isEmpty()) << orphans.join(", ").toStdString();
    // Lead, Scout and Editor of `mission-news`, and the Watcher.
    EXPECT_EQ(people.all().size(), 4);
    EXPECT_EQ(namedPeople(data.path()).size(), 4);
}

TEST(PeopleSeats, AdoptWritesThePeopleThatSeatsNameButNeverGot)
{
    DataFolder data;
    // The state left when a mission was saved with its ids but the people were not written: of the
    // three named here, only the editor has a file.
    data.mission("mission-news",
                 object(R"({"title":"News","lead":"lead-ab12","satellites":[{"name":"Scout","person":"scout-cd34"},)"
                        R"({"name":"Editor","person":"editor-ef56"}]})"));
    data.person("editor-ef56", DataFolder::personObject("editor-ef56", "Editor"));
    People people(data.path());
    const QStringList lines = people.adopt();

    // The seats keep their ids; the people behind them are written under those ids, once.
    const Mission news = readMission(data, "mission-news");
    EXPECT_EQ(news.lead, "lead-ab12");
    ASSERT_TRUE(news.satellites && news.satellites->size() == 2);
    EXPECT_EQ((*news.satellites)[0].person, "scout-cd34");
    EXPECT_EQ((*news.satellites)[1].person, "editor-ef56");
    const struct { const char* id; const char* name; } cases[] = {
        {"lead-ab12", "Lead"}, {"scout-cd34", "Scout"}, {"editor-ef56", "Editor"}};
    for (const auto& c : cases) {
        const auto p = people.person(QString::fromUtf8(c.id));
        ASSERT_TRUE(p) << c.id;
        EXPECT_EQ(p->name, QString::fromUtf8(c.name));
        EXPECT_TRUE(QFileInfo(data.path() + "/agents/person-" + p->id + "/persona.md").isFile()) << c.id;
    }
    EXPECT_EQ(peopleFiles(data).size(), 3);
    // Only the two people written now are reported; the editor was already there.
    EXPECT_EQ(lines, (QStringList{"people: mission-news's Lead is now lead-ab12",
                                  "people: mission-news/Scout is now scout-cd34"}));
    EXPECT_TRUE(people.adopt().isEmpty());
    EXPECT_EQ(peopleFiles(data).size(), 3);
}

TEST(PeopleSeats, AdoptionInStepsLetsTheLoopTurnBetweenMissionsAndEndsAsOneAdoption)
{
    DataFolder data;
    data.mission("a", object(R"({"title":"A","role":"Editor"})"))
        .mission("b", object(R"({"title":"B","role":"Editor","satellites":[{"name":"Scout"}]})"))
        .mission("c", object(R"({"title":"C","role":"Editor"})"));
    People people(data.path());
    // Turns of the main loop, counted by a timer that fires at every turn.
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start();
    People::Store store = people.store();
    const auto save = store.saveMission;
    QList<int> savedAt;
    // Notes the turn count at each save, so saves made in the same turn would show equal numbers.
    store.saveMission = [&](const Mission& mission, const QString& name) {
        savedAt << turns;
        save(mission, name);
    };
    people.setStore(store);

    // The spy has to be connected before the adoption starts, or it could miss the signal.
    QSignalSpy done(&people, &People::adopted);
    people.adoptInSteps();
    people.adoptInSteps();  // one already going: nothing more
    // `adoptInSteps` returns before any mission is saved; the work waits for the event loop, which
    // `done.wait` runs.
    EXPECT_TRUE(savedAt.isEmpty());
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.count(), 1);

    ASSERT_EQ(savedAt.size(), 3);
    // Strictly less means that the ticker fired at least once between two saves.
    EXPECT_LT(savedAt[0], savedAt[1]);
    EXPECT_LT(savedAt[1], savedAt[2]);
    // Names taken in an earlier step count in a later one, as in one adoption.
    QStringList names;
    for (const char* agent : {"a", "b", "c"}) {
        const Mission m = readMission(data, agent);
        ASSERT_TRUE(m.lead) << agent;
        names << people.person(*m.lead)->name;
    }
    // a takes "Editor". b has a member, so its lead is "Lead" despite the role. c finds "Editor"
    // taken in the first step and adds its title.
    EXPECT_EQ(names, (QStringList{"Editor", "Lead", "Editor of C"}));
    EXPECT_EQ(people.all().size(), 4);
    // A plain adoption afterwards finds nothing left to do, so the steps completed the whole job.
    EXPECT_TRUE(people.adopt().isEmpty());
}
