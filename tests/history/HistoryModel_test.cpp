// The history model: initial values and settings, load(), loadTurns() against
// the stand-in engine.
#include "HistoryFixtures.h"
#include "history/HistoryModel.h"
#include "history/HistorySettings.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace HistoryFixtures;
using Field = HistoryModel::Field;

TEST(HistoryModel, FreshInstallStartsWithTheDesignedValues)
{
    HistoryModel model;
    EXPECT_TRUE(model.folders().isEmpty());
    EXPECT_TRUE(model.inFolder().isEmpty());
    // Checks like this one on an optional value mean that it is empty, not that it holds something
    // false.
    EXPECT_FALSE(model.dropTarget());
    EXPECT_TRUE(model.collapsed().isEmpty());
    EXPECT_TRUE(model.pinnedSessions().isEmpty());
    EXPECT_TRUE(model.pinnedTurns().isEmpty());
    EXPECT_FALSE(model.showPinnedTurns());
    EXPECT_EQ(model.columns(), HistoryModel::Columns::all);
    EXPECT_FALSE(model.pinnedPick());
    EXPECT_TRUE(model.sessions().isEmpty());
    EXPECT_FALSE(model.selected());
    EXPECT_TRUE(model.turns().isEmpty());
    EXPECT_FALSE(model.turn());
    EXPECT_FALSE(model.turnTag());
    EXPECT_EQ(model.find(), "");
    // -1 stands for no current match, since 0 would be the first one.
    EXPECT_EQ(model.findIndex(), -1);
    EXPECT_EQ(model.tab(), 0);
    EXPECT_FALSE(model.pickedImage());
    EXPECT_EQ(model.search(), "");
    EXPECT_FALSE(model.showRuns());
    EXPECT_EQ(model.status(), "active");
    EXPECT_FALSE(model.notInApp());
    EXPECT_EQ(model.otherAccount(), 0);
    // "app" means following the Claude app's own choice, which is kept apart in appGroup and
    // appSort. Both are empty until the app's settings have been read.
    EXPECT_EQ(model.groupBy(), "app");
    EXPECT_EQ(model.sortBy(), "app");
    EXPECT_FALSE(model.appGroup());
    EXPECT_FALSE(model.appSort());
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(model.foldersPath(), TestHome::dataFolder() + "/history/folders.json");
    EXPECT_EQ(model.pinsPath(), TestHome::dataFolder() + "/history/pins.json");
    // Making a model reads no file and starts no engine.
    EXPECT_EQ(model.runsPending(), 0);
    EXPECT_TRUE(EngineRoot().calls().isEmpty());
    // Two calls give the same address, so there is one shared model for the process.
    EXPECT_EQ(&HistoryModel::shared(), &HistoryModel::shared());
}

TEST(HistoryModel, SevenSettingsAreReadAtStartAndWrittenOnEveryAssignment)
{
    // The settings must be in place before the model is made, because it reads them in its
    // constructor.
    Defaults& d = Defaults::shared();
    d.setTextList("history.collapsed", {"F1", "F2"});
    d.setText("history.status", "all");
    d.setBool("history.notInApp", true);
    d.setText("history.group", "project");
    d.setText("history.sort", "alpha");
    d.setText("history.appGroup", "date");
    d.setText("history.appSort", "recency");
    {
        HistoryModel model;
        EXPECT_EQ(model.collapsed(), (QSet<QString>{"F1", "F2"}));
        EXPECT_EQ(model.status(), "all");
        EXPECT_TRUE(model.notInApp());
        EXPECT_EQ(model.groupBy(), "project");
        EXPECT_EQ(model.sortBy(), "alpha");
        EXPECT_EQ(model.appGroup(), QStringLiteral("date"));
        EXPECT_EQ(model.appSort(), QStringLiteral("recency"));

        // Each setter is expected to write straight through, so the checks below ask the settings
        // themselves while the model is still alive.
        model.setStatus("archived");
        model.setNotInApp(false);
        model.setGroupBy("none");
        model.setSortBy("recency");
        model.setCollapsed({"F3"});
        // An empty optional removes the key instead of storing an empty text, so the next model
        // starts without a value again.
        model.setAppGroup(std::nullopt);
        model.setAppSort(QStringLiteral("alpha"));
        EXPECT_EQ(d.text("history.status"), QStringLiteral("archived"));
        EXPECT_EQ(d.boolean("history.notInApp"), false);
        EXPECT_EQ(d.text("history.group"), QStringLiteral("none"));
        EXPECT_EQ(d.text("history.sort"), QStringLiteral("recency"));
        EXPECT_EQ(d.textList("history.collapsed"), QStringList{"F3"});
        EXPECT_FALSE(d.contains("history.appGroup"));
        EXPECT_EQ(d.text("history.appSort"), QStringLiteral("alpha"));
    }
    // A second model sees only what the first one left in the settings, which proves the round
    // trip: the removed appGroup is absent, while "alpha" and "none" come back.
    HistoryModel next;
    EXPECT_FALSE(next.appGroup());
    EXPECT_EQ(next.appSort(), QStringLiteral("alpha"));
    EXPECT_EQ(next.groupBy(), "none");

    // A value of the wrong kind reads as absent.
    d.setInteger("history.status", 3);
    d.setText("history.notInApp", "yes");
    // Each of the three keys now holds another type than the one read: a number for a text, a text
    // for a switch, a switch for a text. The model must fall back to "active", false and empty,
    // without converting "yes" to true.
    d.setBool("history.appSort", true);
    // A new model is needed here, since the existing ones read their settings when they were made.
    HistoryModel odd;
    EXPECT_EQ(odd.status(), "active");
    EXPECT_FALSE(odd.notInApp());
    EXPECT_FALSE(odd.appSort());

    // Assigning the same value still writes it (a hand-removed key comes back), without a change signal.
    d.remove("history.status");
    QSignalSpy spy(&odd, &HistoryModel::changed);
    // The model already holds "active", because the number under that key was refused. The
    // assignment therefore changes nothing in the model but must still restore the key.
    odd.setStatus("active");
    EXPECT_EQ(d.text("history.status"), QStringLiteral("active"));
    EXPECT_EQ(spy.count(), 0);
    odd.setStatus("all");
    ASSERT_EQ(spy.count(), 1);
    // The first index picks the emission, the second its argument: the signal carries the field
    // that changed.
    EXPECT_EQ(spy.at(0).at(0).value<Field>(), Field::status);
}

TEST(HistoryModel, LoadFillsFromTheEngineAndSelectsTheFirstShownSession)
{
    EngineRoot engine;
    // Scripts are keyed by the engine's subcommand and give what it prints on standard output.
    engine.script("app-sidebar", QJsonObject{{"stdout", text(QJsonObject{{"group", "project"}, {"sort", "alpha"}})}});
    engine.script("app-accounts", QJsonObject{{"stdout", R"({"other": 4})"}});
    // "b" has its transcript in two files, which decides the arguments of the session call checked
    // below.
    QJsonObject withParts = sessionJson("b", "Beta", "2025-05-02T10:00:00Z");
    withParts.insert("parts", QJsonArray{"/t/b-1.jsonl", "/t/b-2.jsonl"});
    // Archived sessions are not shown under the default filter, so "b" comes first.
    QJsonObject archived = sessionJson("a", "Alpha", "2025-05-03T10:00:00Z");
    archived.insert("archived", true);
    engine.script("history", QJsonObject{{"stdout", text(QJsonArray{archived, withParts, sessionJson("c")})}});
    engine.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("one"), turnJson("two"), turnJson("three")})}});

    HistoryModel model;
    // Attached before load() so that the signals sent during the call itself are caught too.
    QSignalSpy spy(&model, &HistoryModel::changed);
    model.load();
    // The flag is up as soon as load() returns, before any answer has been taken in.
    EXPECT_TRUE(model.loading());
    settle(model);
    EXPECT_FALSE(model.loading());
    // The full list keeps the engine's order and the archived session as well; the filter affects
    // what is shown and thus what gets selected.
    EXPECT_EQ(ids(model.sessions()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(model.appGroup(), QStringLiteral("project"));
    EXPECT_EQ(model.appSort(), QStringLiteral("alpha"));
    // The app's choices are also stored, so the next start has them before the engine answers.
    EXPECT_EQ(Defaults::shared().text("history.appGroup"), QStringLiteral("project"));
    EXPECT_EQ(model.otherAccount(), 4);
    ASSERT_TRUE(model.selected());
    // "a" is first in the list but archived, so the first session that passes the "active" filter
    // is "b".
    EXPECT_EQ(model.selected()->id, "b");
    // Turns come newest first; the last one printed is the turn shown.
    EXPECT_EQ(prompts(model.turns()), (QStringList{"three", "two", "one"}));
    ASSERT_TRUE(model.turn());
    EXPECT_EQ(model.turn()->prompt, "three");

    QList<QStringList> args = engine.callArgs();
    // The runs of one load have no fixed order among themselves, so the calls are sorted before
    // they are compared.
    std::sort(args.begin(), args.end());
    // Each of the two parts is an argument of its own. The session call comes from the automatic
    // selection, not from the test.
    EXPECT_EQ(args, (QList<QStringList>{{"app-accounts"}, {"app-sidebar"}, {"history", "150"},
                                        {"session", "/t/b-1.jsonl", "/t/b-2.jsonl"}}));
    QList<Field> fields;
    // Only the presence of the two fields is checked below, not how often or in which order they
    // were announced.
    for (const auto& call : spy) fields << call.at(0).value<Field>();
    EXPECT_TRUE(fields.contains(Field::loading));
    EXPECT_TRUE(fields.contains(Field::selected));

    // A session without parts is read by its path.
    model.setSelected(model.sessions().at(2));
    settle(model);
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"session", "/t/c.jsonl"}));
}

TEST(HistoryModel, EngineAnswersOfTheWrongFormChangeOnlyWhatTheyMust)
{
    EngineRoot engine;
    // A script given as an array answers call by call: the first load gets the first element, the
    // second load the next. The members are judged separately, so in the first answer "date" is
    // taken though the sort is a number.
    engine.script("app-sidebar", QJsonArray{QJsonObject{{"stdout", R"({"group": "date", "sort": 3})"}},
                                            QJsonObject{{"stdout", "[1]"}}});
    // The second answer has the count as a text. "3" is not converted to a number, and the count
    // drops to 0 instead of staying at 2.
    engine.script("app-accounts", QJsonArray{QJsonObject{{"stdout", R"({"other": 2})"}},
                                             QJsonObject{{"stdout", R"({"other": "3"})"}}});
    // One session without its title is enough to refuse the whole second list, even though "a"
    // beside it is sound.
    QJsonObject noTitle = sessionJson("b");
    noTitle.remove("title");
    engine.script("history", QJsonArray{QJsonObject{{"stdout", text(QJsonArray{sessionJson("a")})}},
                                        QJsonObject{{"stdout", text(QJsonArray{sessionJson("a"), noTitle})}}});
    engine.script("session", QJsonObject{{"stdout", "not json"}});
    HistoryModel model;
    model.load();
    settle(model);
    EXPECT_EQ(model.appGroup(), QStringLiteral("date"));
    // The bad sort leaves this empty without spoiling the group from the same answer.
    EXPECT_FALSE(model.appSort());
    EXPECT_EQ(model.otherAccount(), 2);
    EXPECT_EQ(ids(model.sessions()), QStringList{"a"});
    EXPECT_TRUE(model.turns().isEmpty());  // undecodable turns: none
    EXPECT_FALSE(model.turn());

    // The second load starts from a filled model, so the checks can tell a value that was kept
    // from one that was reset.
    model.load();
    settle(model);
    EXPECT_EQ(model.appGroup(), QStringLiteral("date"));  // not an object: nothing changes
    EXPECT_EQ(model.otherAccount(), 0);                   // not a number: 0
    // Here a list that does not decode empties the sessions, whereas an engine that cannot be
    // started leaves them as they were.
    EXPECT_TRUE(model.sessions().isEmpty());              // one element without a title: no sessions
    EXPECT_FALSE(model.loading());
}

TEST(HistoryModel, AReloadKeepsTheSelectionAndItsTurns)
{
    EngineRoot engine;
    // The second answer leaves out "a", the selected session, to show that a reload does not move
    // the selection.
    engine.script("history", QJsonArray{QJsonObject{{"stdout", text(QJsonArray{sessionJson("a"), sessionJson("b")})}},
                                        QJsonObject{{"stdout", text(QJsonArray{sessionJson("b"), sessionJson("c")})}}});
    engine.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("hello")})}});
    HistoryModel model;
    model.load();
    settle(model);
    ASSERT_TRUE(model.selected());
    EXPECT_EQ(model.selected()->id, "a");
    // A copy from before the reload, compared with the model's turns afterwards.
    const auto turns = model.turns();
    ASSERT_EQ(turns.size(), 1);

    model.load();
    settle(model);
    EXPECT_EQ(ids(model.sessions()), (QStringList{"b", "c"}));
    EXPECT_EQ(model.selected()->id, "a");  // even though the engine no longer lists it
    EXPECT_EQ(model.turns(), turns);
    int sessionCalls = 0;
    // The first argument is the subcommand, and each match adds one. A total of 1 means the reload
    // did not ask for the turns again.
    for (const auto& a : engine.callArgs()) sessionCalls += a.first() == "session";
    EXPECT_EQ(sessionCalls, 1);
}

TEST(HistoryModel, TurnsForASessionNoLongerSelectedAreDropped)
{
    // Each selection asks an engine root of its own, so which answer belongs to
    // which request is certain; no answer is taken before both requests are out.
    EngineRoot first(TestHome::path() + "/root-a");
    EngineRoot second(TestHome::path() + "/root-b");
    first.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("from a")})}});
    second.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("from b")})}});

    HistoryModel model;
    // The variable is set just before each selection, because the engine root is looked up when
    // the request starts. That is how two requests of one model reach different roots.
    qputenv("VESK_ROOT", first.path().toUtf8());
    model.setSelected(session("a"));
    qputenv("VESK_ROOT", second.path().toUtf8());
    model.setSelected(session("b"));
    // Waits for both runs, so the answer for "a" has had its chance to do harm before the turns
    // are checked.
    settle(model);
    EXPECT_EQ(prompts(model.turns()), QStringList{"from b"});
    // Shows that "a" really was asked for, so its turns are missing because they were dropped and
    // not because no request went out.
    EXPECT_EQ(first.callArgs(), (QList<QStringList>{{"session", "/t/a.jsonl"}}));

    // Deselected before the answer came: nothing is taken, and the turn stays as it was.
    qputenv("VESK_ROOT", first.path().toUtf8());
    model.setSelected(session("a"));
    // Comes before settle(), so the request for "a" is still open when the selection is cleared.
    model.setSelected(std::nullopt);
    settle(model);
    // Also shows that "from b", the result of the step before, did not survive the changes of
    // selection.
    EXPECT_TRUE(model.turns().isEmpty());

    // The same session asked twice: only the newer answer counts, whichever comes last.
    model.setSelected(session("a"));
    qputenv("VESK_ROOT", second.path().toUtf8());
    // The id is the same as in the open request, so comparing ids alone could not tell the two
    // answers apart. The different roots make visible which one was taken.
    model.setSelected(session("a"));
    settle(model);
    EXPECT_EQ(prompts(model.turns()), QStringList{"from b"});
}

TEST(HistoryModel, WhenTheEngineCannotAnswerLoadingEndsAndTheListsStay)
{
    EngineRoot engine;
    engine.script("history", QJsonObject{{"stdout", text(QJsonArray{sessionJson("a")})}});
    engine.script("app-accounts", QJsonObject{{"stdout", R"({"other": 1})"}});
    engine.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("hello")})}});
    HistoryModel model;
    // A load that works comes first, so that there are sessions, a count and turns which the
    // failures could wrongly clear.
    model.load();
    settle(model);
    ASSERT_EQ(ids(model.sessions()), QStringList{"a"});

    // An engine root without a program: the launch fails.
    const QString broken = TestHome::path() + "/no-program";
    // Makes an empty folder: the root exists, but there is nothing in it to start.
    QDir().mkpath(broken);
    qputenv("VESK_ROOT", broken.toUtf8());
    model.load();
    // The failure is not settled within load() itself; the flag stays up until the runs have
    // ended.
    EXPECT_TRUE(model.loading());
    settle(model);
    EXPECT_FALSE(model.loading());
    // Sessions, count and turns all keep the values of the first load, since a failed launch is
    // not taken as an empty answer.
    EXPECT_EQ(ids(model.sessions()), QStringList{"a"});
    EXPECT_EQ(model.otherAccount(), 1);
    EXPECT_EQ(prompts(model.turns()), QStringList{"hello"});
    // The log names the subcommand that could not start, which tells the runs of one load apart.
    EXPECT_TRUE(TestHome::readLog().contains(" vesk history failed to start: "));

    // No engine root at all: nothing starts, and loading still ends.
    qunsetenv("VESK_ROOT");
    // With no root there is no run whose end could lower the flag, so this guards against a load
    // that never finishes.
    model.load();
    settle(model);
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(ids(model.sessions()), QStringList{"a"});
}

TEST(HistoryModel, LoadReadsPinsAndFoldersOnlyWhenTheyDecodeWhole)
{
    EngineRoot engine;
    // No sessions from the engine, so whatever the model holds below comes from the two files. The
    // pin and the folder entry for "x" stay although the history does not list it.
    engine.script("history", QJsonObject{{"stdout", "[]"}});
    const QString dir = TestHome::dataFolder() + "/history";
    // Opening a file for writing does not create its folder, so the folder has to be there first.
    QDir().mkpath(dir);
    // Replaces a file's whole content; the file is flushed and closed when the lambda returns,
    // before load() reads it. A failed assertion leaves the lambda but not the test.
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    put("pins.json", R"({"sessions":["x"],"turns":[{"session":"x","sessionTitle":"X","prompt":"p","answer":"a"}]})");
    put("folders.json", R"({"folders":[{"id":"F","name":"Plans"}],"sessions":{"x":"F"}})");
    HistoryModel model;
    model.load();
    // Checked before settle(): both files are read inside load() itself, without waiting for the
    // engine.
    EXPECT_EQ(model.pinnedSessions(), QStringList{"x"});
    ASSERT_EQ(model.pinnedTurns().size(), 1);
    EXPECT_EQ(model.folders(), (QList<HistoryFolder>{{"F", "Plans"}}));
    EXPECT_EQ(model.inFolder().value("x"), "F");
    // Lets the first load finish, so that the second one starts with nothing pending.
    settle(model);

    // "sessions" without "turns", folders with a bad member: both ignored as a whole.
    put("pins.json", R"({"sessions":["y"]})");
    // The folder has no name, which refuses the file with its otherwise valid "sessions" object.
    put("folders.json", R"({"folders":[{"id":"G"}],"sessions":{}})");
    model.load();
    // Still "x" and not "y": a refused file leaves the earlier values standing instead of clearing
    // them or taking over the readable half.
    EXPECT_EQ(model.pinnedSessions(), QStringList{"x"});
    EXPECT_EQ(model.pinnedTurns().size(), 1);
    EXPECT_EQ(model.folders(), (QList<HistoryFolder>{{"F", "Plans"}}));
    settle(model);
}
