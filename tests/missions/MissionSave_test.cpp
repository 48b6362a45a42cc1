/*
 * Runs MissionSave::save against a data folder in the test home and a test engine that records how
 * it is called. Each test builds a Saving, hands save() a draft together with the objective the
 * form opened with, and then looks at the mission file, the people, the teams file and the engine
 * calls. save() also changes the draft it is given, filling in the person and name of its rows.
 * Engine calls arrive later than save() returns, so tests that expect them wait before reading the
 * list.
 */
#include "agents/AgentStore.h"
#include "agents/TeamsFile.h"
#include "agents/People.h"
#include "app/Features.h"
#include "base/Files.h"
#include "base/Json.h"
#include "missions/MissionSave.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime noonMissionSave(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);

// The store and the people over the test home's data folder and the stand-in engine.
struct Saving {
    // The order of the members matters: C++ constructs them from top to bottom and destroys them
    // in reverse. The time is fixed first, and the engine's folder exists before the store is
    // given its path and is removed only after the store is gone.
    FakeClock clock{noonMissionSave};
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    AgentStore store{TestHome::dataFolder(), root.path()};
    People people{TestHome::dataFolder()};

    Saving()
    {
        Features::set(Feature::missions, true);
        people.setStore(People::storeOf(store));
    }
    // Runs before any member is destroyed, so no engine call is still at work when its folder goes
    // away.
    ~Saving() { EXPECT_TRUE(root.waitUntilDone()); }

    QJsonObject missionFile(const QString& name) const
    {
        // A file that is absent or is not a JSON object comes back as an empty object, so a test
        // fails on its comparison and not on an empty optional.
        return Json::parseObject(Files::read(data.agentDir(name) + "/mission.json").value_or("")).value_or(QJsonObject());
    }
    // The subcommand and first argument of every engine call so far.
    QList<QStringList> calls() const
    {
        QList<QStringList> out;
        for (const QStringList& args : root.callArgs()) out << args.mid(0, 2);
        return out;
    }
    bool waitForCalls(int count) const
    {
        // Keeps processing events while it waits, for up to 30 seconds. It accepts more calls than
        // asked for; the exact list is for the test to compare.
        return QTest::qWaitFor([&] { return root.callArgs().size() >= count; }, 30000);
    }
};

MissionDraft dailyNews()
{
    MissionDraft d;
    d.title = "Daily AI news";
    d.kind = "orbit";
    d.schedule = 5;
    d.time = QDateTime(noonMissionSave.date(), QTime(7, 5), Qt::LocalTime);
    d.startNow = true;
    return d;
}

}  // namespace

TEST(MissionSave, NewMissionIsWrittenInitialisedAndPulled)
{
    Saving s;
    MissionDraft draft = dailyNews();
    // The folder name is made from the title: "Daily AI news" becomes "mission-daily-ai-news". The
    // empty QString says that no objective was there when the form opened.
    EXPECT_EQ(MissionSave::save(draft, QString(), s.store, s.people), "mission-daily-ai-news");

    const QJsonObject file = s.missionFile("mission-daily-ai-news");
    // The full list of keys also proves what is left out, such as the default kind. keys() returns
    // them sorted.
    EXPECT_EQ(file.keys(), (QStringList{"brief", "icon", "lead", "schedule", "sources", "title"}));
    EXPECT_EQ(file.value("title"), "Daily AI news");
    EXPECT_EQ(file.value("icon"), "newspaper");
    // Schedule 5 with a time of 7:05 is stored as two digits each, without the draft's date.
    EXPECT_EQ(file.value("schedule"), (QJsonObject{{"dailyAt", "07:05"}}));
    EXPECT_EQ(file.value("sources"), (QJsonObject{{"reddit", QJsonArray()}, {"web", QJsonArray()}}));
    // The one agent became a person, and the draft points at it.
    ASSERT_TRUE(draft.satellites.first().person);
    EXPECT_EQ(file.value("lead"), *draft.satellites.first().person);
    EXPECT_TRUE(s.people.person(*draft.satellites.first().person));
    // The row had no name, so one was given to it and written back to the draft.
    EXPECT_EQ(draft.satellites.first().name, "Agent");

    ASSERT_TRUE(s.waitForCalls(2));
    // The order counts: the mission is initialised before it is pulled.
    EXPECT_EQ(s.calls(), (QList<QStringList>{{"mission-init", "mission-daily-ai-news"}, {"pull", "mission-daily-ai-news"}}));
}

TEST(MissionSave, LaterStartIsNotPulled)
{
    Saving s;
    MissionDraft draft = dailyNews();
    draft.startNow = false;
    EXPECT_EQ(MissionSave::save(draft, QString(), s.store, s.people), "mission-daily-ai-news");
    ASSERT_TRUE(s.waitForCalls(1));
    // Waits for the engine to finish, not just for the first call, so that an unwanted pull would
    // show up in the list.
    ASSERT_TRUE(s.root.waitUntilDone());
    EXPECT_EQ(s.calls(), (QList<QStringList>{{"mission-init", "mission-daily-ai-news"}}));
    EXPECT_TRUE(s.missionFile("mission-daily-ai-news").value("schedule").toObject().contains("startAt"));
}

TEST(MissionSave, EditingKeepsTheFolderStartsNoPullAndResumes)
{
    Saving s;
    s.data.mission("mission-daily-ai-news", QJsonObject{{"title", "Daily AI news"}, {"brief", "old"}, {"extra", 1}})
        .agentFile("mission-daily-ai-news", "done", "paused\n");
    // The mission was put on disk after the store was made, so the store has to read the folder
    // again to find it.
    s.store.refresh();
    const auto agent = s.store.views().agentNamed("mission-daily-ai-news");
    ASSERT_TRUE(agent);
    MissionDraft draft(*agent, s.people);
    draft.title = "Morning AI news";
    draft.startNow = true;

    // Passing the draft's own objective says that it was not changed in the form.
    EXPECT_EQ(MissionSave::save(draft, draft.objective, s.store, s.people), "mission-daily-ai-news");
    const QJsonObject file = s.missionFile("mission-daily-ai-news");
    EXPECT_EQ(file.value("title"), "Morning AI news");
    EXPECT_EQ(file.value("extra"), 1);  // keys the program does not know stay
    // Saving removes the "done" file, which is how the paused mission resumes.
    EXPECT_FALSE(QFile::exists(s.data.agentDir("mission-daily-ai-news") + "/done"));
    // A new title must not move the mission: the folder name stays as first given.
    EXPECT_FALSE(QFile::exists(s.data.agentDir("mission-morning-ai-news")));
    ASSERT_TRUE(s.waitForCalls(1));
    ASSERT_TRUE(s.root.waitUntilDone());
    EXPECT_EQ(s.calls(), (QList<QStringList>{{"mission-init", "mission-daily-ai-news"}}));
}

TEST(MissionSave, SecondMissionOfTheSameTitleGetsItsOwnFolder)
{
    Saving s;
    MissionDraft first = dailyNews(), second = dailyNews();
    // Leaves out the pulls, which do not matter here.
    first.startNow = second.startNow = false;
    second.brief = "the second";
    EXPECT_EQ(MissionSave::save(first, QString(), s.store, s.people), "mission-daily-ai-news");
    EXPECT_EQ(MissionSave::save(second, QString(), s.store, s.people), "mission-daily-ai-news-2");
    EXPECT_EQ(s.missionFile("mission-daily-ai-news").value("brief"), "");
    EXPECT_EQ(s.missionFile("mission-daily-ai-news-2").value("brief"), "the second");
    // Both rows were unnamed and alike, yet each draft gets a person of its own.
    EXPECT_NE(first.satellites.first().person, second.satellites.first().person);
}

TEST(MissionSave, TheTeamObjectiveIsWrittenOnlyWhenChangedHere)
{
    Saving s;
    // The last argument is the objective the form opened with. The teams file is touched only when
    // the trimmed objective differs from it: "" against "" writes nothing, while " " against "Ship
    // it" removes the entry. The calls below build on each other, so their order matters.
    const auto saveWith = [&](const QString& circle, const QString& objective, const QString& opened) {
        MissionDraft d = dailyNews();
        d.startNow = false;
        d.circle = circle;
        d.objective = objective;
        MissionSave::save(d, opened, s.store, s.people);
    };
    saveWith("Tech \t", " Ship it ", "");
    EXPECT_EQ(TeamsFile::objective(TeamsFile::editionFile(), "Tech"), "Ship it");
    // A team typed by hand, with no objective typed, leaves the team's objective alone.
    saveWith("Tech", "", "");
    EXPECT_EQ(TeamsFile::objective(TeamsFile::editionFile(), "Tech"), "Ship it");
    // An objective the user empties removes it.
    saveWith("Tech", " ", "Ship it");
    EXPECT_EQ(TeamsFile::objective(TeamsFile::editionFile(), "Tech"), "");
    // The team itself is gone from the file, not just its text.
    EXPECT_FALSE(Files::read(TeamsFile::editionFile()).value_or("").contains("Tech"));
    // No team: nothing recorded.
    saveWith("  ", "Grow", "");
    EXPECT_FALSE(Files::read(TeamsFile::editionFile()).value_or("").contains("Grow"));
}

TEST(MissionSave, PeopleGetTheSourcesWithTheBlanksFilledIn)
{
    Saving s;
    MissionDraft d;
    // The template brings the title, the watcher's row and a tracking placeholder; only the blank
    // has to be filled in.
    DraftTemplates::templateNamed("package")->apply(d);
    d.blanks.first().value = "eb 12 cn";
    d.startNow = false;
    MissionSave::save(d, QString(), s.store, s.people);
    const auto person = s.people.person(d.satellites.first().person.value_or(""));
    ASSERT_TRUE(person);
    EXPECT_EQ(person->name, "Watcher");
    // The person gets the filled and cleaned value, not the placeholder: "eb 12 cn" becomes
    // "EB12CN", the same as in the mission file.
    EXPECT_EQ(person->sources.track, QStringList{"EB12CN"});
    EXPECT_EQ(person->model, "haiku");
    EXPECT_EQ(s.missionFile("mission-package-eb-12-cn").value("sources").toObject().value("track"),
              QJsonArray{"EB12CN"});

    // With "Watcher" taken, the next one is named after the title as saved.
    MissionDraft next;
    DraftTemplates::templateNamed("package")->apply(next);
    // Saved into the same folder as the first, so "Watcher" is taken and the filled title is added
    // to tell the two apart.
    next.blanks.first().value = "LX 9";
    next.startNow = false;
    MissionSave::save(next, QString(), s.store, s.people);
    EXPECT_EQ(next.satellites.first().name, "Watcher of Package LX 9");
}

TEST(MissionSave, AMissionThatCannotBeWrittenAnswersNone)
{
    Saving s;
    // Valid JSON but an array, so there is no object to merge the mission into.
    s.data.agentFile("mission-daily-ai-news", "mission.json", "[1, 2]");
    MissionDraft draft = dailyNews();
    // The name makes this an edit of that folder; without it save() would look for a folder of its
    // own.
    draft.name = QStringLiteral("mission-daily-ai-news");
    EXPECT_EQ(MissionSave::save(draft, QString(), s.store, s.people), std::nullopt);
    // The file must be left exactly as it was, and the engine must not hear of a mission that was
    // not saved.
    EXPECT_EQ(Files::read(s.data.agentDir("mission-daily-ai-news") + "/mission.json").value_or(""), "[1, 2]");
    EXPECT_TRUE(s.root.callArgs().isEmpty());
}
