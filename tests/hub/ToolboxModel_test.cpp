// The toolbox against the stand-in engine: the list and its order, a malformed
// reply, switches with their engine call and log line, a failing switch, no engine.
#include "hub/ToolboxModel.h"
#include "app/Mirel.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Runs ToolboxModel against a scripted engine. The helpers build the JSON that the engine prints;
// load() turns it into the list of agents, and set() flips a switch in that list before the engine
// has confirmed it. The switched signal marks the end of that engine call, and only then are the
// log line, the session reset or the return to the old state checked. Replies must be scripted
// before the call that reads them.
QJsonObject tool(const QString& id, bool on = true, bool orgOff = false)
{
    return {{"id", id}, {"title", id.toUpper()}, {"touches", "reads " + id}, {"on", on}, {"orgOff", orgOff}};
}

// Any name but "chat" is marked as a mission.
QJsonObject agent(const QString& name, const QString& title, const QJsonArray& tools)
{
    return {{"name", name}, {"title", title}, {"mission", name != "chat"}, {"tools", tools}};
}

QString reply(const QJsonArray& agents) { return QString::fromUtf8(QJsonDocument(QJsonObject{{"agents", agents}}).toJson()); }

// Joins id and shown title in list order, so one comparison covers the sorting and the titles.
QStringList names(const QList<ToolboxAgent>& agents)
{
    QStringList out;
    for (const auto& a : agents) out << a.name + "=" + a.shownTitle();
    return out;
}

// True once a load has ended, whether it worked or not; callers check failed() themselves.
// loading() must already be true when load() returns, and wait() counts only a signal that arrives
// after it, so the load has to end through the event loop. The limit is 10 seconds.
bool loaded(ToolboxModel& model)
{
    QSignalSpy spy(&model, &ToolboxModel::loadingChanged);
    model.load();
    EXPECT_TRUE(model.loading());
    return spy.wait(10000) && !model.loading();
}

}  // namespace

TEST(ToolboxModel, ListsAgentsWithToolsTheAssistantFirstThenByTitle)
{
    EngineRoot engine;
    // The order is mixed on purpose. "chat" comes first although its title is "Zzz", and
    // "mission-e" drops out because it has no tools. "Zed" precedes "alpha" because capitals sort
    // before small letters, and the two equal titles stay in reply order, b before a.
    engine.script("toolbox", QJsonObject{{"stdout", reply({agent("mission-b", "alpha", {tool("web")}),
                                                           agent("mission-e", "Empty", {}),
                                                           agent("mission-z", "Zed", {tool("mail")}),
                                                           agent("chat", "Zzz", {tool("weather")}),
                                                           agent("mission-a", "alpha", {tool("web")})})}});
    ToolboxModel model;
    ASSERT_TRUE(loaded(model));
    EXPECT_EQ(names(model.agents()), (QStringList{"chat=" + Mirel::name() + ", Chat and calls", "mission-z=Zed",
                                                  "mission-b=alpha", "mission-a=alpha"}));
    EXPECT_EQ(engine.callArgs().last(), QStringList{"toolbox"});
    EXPECT_FALSE(model.failed());
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ToolboxModel, AMalformedReplyGivesNoTools)
{
    EngineRoot engine;
    QJsonObject broken = tool("web");
    broken.remove("orgOff");
    // In turn: a tool without "orgOff" beside a good one, a number where "on" must be a boolean,
    // text that isn't JSON, and an object where the list of agents belongs. One bad tool empties
    // the whole list, the good tool included.
    const QString replies[] = {reply({agent("mission-a", "A", {tool("web"), broken})}),
                               reply({agent("mission-a", "A", {QJsonObject{{"id", "web"}, {"title", "W"}, {"touches", "t"}, {"on", 1}, {"orgOff", false}}})}),
                               "not json", "{\"agents\": {}}"};
    for (const QString& text : replies) {
        // A good reply is loaded first, so the empty list afterwards must come from the bad reply
        // and not from a model that never had agents.
        engine.script("toolbox", QJsonObject{{"stdout", reply({agent("mission-a", "A", {tool("web")})})}});
        ToolboxModel model;
        ASSERT_TRUE(loaded(model));
        ASSERT_EQ(model.agents().size(), 1);
        engine.script("toolbox", QJsonObject{{"stdout", text}});
        ASSERT_TRUE(loaded(model));
        EXPECT_TRUE(model.agents().isEmpty()) << text.toStdString();
    }
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ToolboxModel, ASwitchRunsToolboxSetAndLogsAfterTheEngineEnds)
{
    EngineRoot engine;
    engine.script("toolbox", QJsonObject{{"stdout", reply({agent("chat", "Chat", {tool("weather")}),
                                                           agent("mission-a", "A", {tool("web"), tool("mail", false)})})}});
    int resets = 0;
    // The callback stands for resetting the assistant's sessions; the test only counts how often
    // it runs.
    ToolboxModel model(nullptr, [&resets] { ++resets; });
    ASSERT_TRUE(loaded(model));

    // A copy taken before the switch, with mail still off. It is used again at the end as an
    // outdated value.
    const ToolboxAgent a = model.agents().at(1);
    QSignalSpy changed(&model, &ToolboxModel::agentsChanged);
    QSignalSpy switched(&model, &ToolboxModel::switched);
    model.set(a, a.tools.at(1), true);
    EXPECT_TRUE(model.agents().at(1).tools.at(1).on);  // at once
    // The spy was made after the load, so this one signal belongs to the switch, and it has come
    // by the time set() returns.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(TestHome::readLog().contains("toolbox: mission-a mail on"));
    ASSERT_TRUE(switched.wait(10000));
    // Agent name, tool id and the state asked for, in that order.
    EXPECT_EQ(switched.first(), (QVariantList{"mission-a", "mail", true}));
    EXPECT_TRUE(TestHome::readLog().contains("toolbox: mission-a mail on"));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"toolbox", "set", "mission-a", "mail", "on"}));
    // A mission's tools don't touch the assistant's sessions.
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(model.agents().at(1).tools.at(1).on);

    // The assistant's tools reset its sessions, after the engine has ended.
    const ToolboxAgent chat = model.agents().at(0);
    model.set(chat, chat.tools.at(0), false);
    // Still zero straight after set(): the reset must wait for the engine.
    EXPECT_EQ(resets, 0);
    ASSERT_TRUE(switched.wait(10000));
    EXPECT_TRUE(TestHome::readLog().contains("toolbox: chat weather off"));
    EXPECT_EQ(resets, 1);

    // An agent value that no longer equals the listed one changes nothing.
    const int calls = engine.calls().size();
    // The copy says mail is off while the list now has it on, so the two differ and the call is
    // ignored, even though the web tool itself hasn't changed.
    model.set(a, a.tools.at(0), false);
    // Here the agent is current but has no tool with this id. Neither call may reach the engine.
    model.set(model.agents().at(1), ToolboxTool{"nope", "", "", true, false}, false);
    EXPECT_EQ(engine.calls().size(), calls);
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ToolboxModel, AFailingSwitchGoesBack)
{
    EngineRoot engine;
    const QString list = reply({agent("mission-a", "A", {tool("web")})});
    // An array answers the calls one after another: the load gets the list, and the switch that
    // follows gets exit code 3.
    engine.script("toolbox", QJsonArray{QJsonObject{{"stdout", list}}, QJsonObject{{"exit", 3}}});
    int resets = 0;
    ToolboxModel model(nullptr, [&resets] { ++resets; });
    ASSERT_TRUE(loaded(model));
    const ToolboxAgent a = model.agents().first();
    QSignalSpy switched(&model, &ToolboxModel::switched);
    model.set(a, a.tools.first(), false);
    EXPECT_FALSE(model.agents().first().tools.first().on);
    ASSERT_TRUE(switched.wait(10000));
    // The signal carries the state that was asked for, also when the switch failed; the model
    // holds the state that counts.
    EXPECT_EQ(switched.first().at(2).toBool(), false);
    EXPECT_TRUE(model.agents().first().tools.first().on);
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains("toolbox: mission-a web off failed (exit 3)"));
    // The failure line starts with the same words as the success line, so the line break is what
    // tells them apart.
    EXPECT_FALSE(log.contains("toolbox: mission-a web off\n"));
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ToolboxModel, WithoutAnEngineALoadEndsAsFailed)
{
    qputenv("VESK_ROOT", "");
    ToolboxModel model;
    // This load ends before load() returns, so loaded(), which expects loading() to be true at
    // that point, can't be used.
    model.load();
    EXPECT_FALSE(model.loading());
    EXPECT_TRUE(model.failed());

    // An engine root whose program cannot start.
    QTemporaryDir empty;
    qputenv("VESK_ROOT", empty.path().toUtf8());
    // With a root set, the load does begin and its failure arrives later, so loaded() fits: it
    // reports the end, not success.
    ASSERT_TRUE(loaded(model));
    EXPECT_TRUE(model.failed());
    EXPECT_TRUE(model.agents().isEmpty());
}

TEST(ToolboxModel, AnEngineWithNothingScriptedListsNoTools)
{
    EngineRoot engine;
    ToolboxModel model;
    ASSERT_TRUE(loaded(model));
    // An engine that runs but lists nothing is not a failure, unlike one that can't start.
    EXPECT_FALSE(model.failed());
    EXPECT_TRUE(model.agents().isEmpty());
    EXPECT_TRUE(engine.waitUntilDone());
}
