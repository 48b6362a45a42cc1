// The hub's render scenes: each points the hub's state at its page and writes
// a picture of the scene's size; the agent page loads its tools and the mission
// form its plugins as they are drawn.
#include "hub/HubState.h"
#include "shell/DeveloperModes.h"
#include "shell/RenderingTest.h"
#include "support/EngineRoot.h"
#include "support/FakeColorScheme.h"
#include "teamchat/ChatData.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HubScenes, EachSceneSelectsItsPageAndWritesItsSize)
{
    QuickSettle settle;
    FakeColorScheme desktop;
    EngineRoot engine;
    ChatData data;
    data.agent("chat", "Your chief of staff: plans, drafts and keeps track.");
    // The assistant's newest conversation, which "teamwork" shows: a few turns, the last at work.
    data.chatRun("chat", "20260309-090000", "What's on my plate today?").sessionID("s1")
        .result("Three things:\n\n1. **Review** the launch notes.\n2. Reply to Ann about the venue.\n3. Book the train for Thursday.");
    data.chatRun("chat", "20260309-091000", "Draft the reply to Ann.").resume("s1").sessionID("s1")
        .result("Here is a draft:\n\n> Hi Ann, the hall on Main Street works for us. Can we hold it for 2 April?");
    data.chatRun("chat", "20260309-092000", "Make it shorter.", "working").resume("s1");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.mission("mission-news", QJsonObject{{"title", "News"}, {"brief", "Follow the AI news"}, {"lead", "ann"},
                                             {"schedule", QJsonObject{{"dailyAt", "07:05"}}},
                                             {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    QTemporaryDir out;
    const struct {
        const char* scene;
        std::optional<HubSelection> selection;
        QSize size;
    } table[] = {
        {"teamwork", std::nullopt, {1440, 860}},
        {"teamwork-dark", std::nullopt, {1440, 860}},
        {"workspace-agent:mission-news/scout", HubSelection::agent("mission-news/scout"), {1440, 1000}},
        {"workspace-person:ann", HubSelection::person("ann"), {1440, 1000}},
        {"workspace-new-agent", HubSelection::newAgent(), {1440, 2000}},
        {"workspace-edit:mission-news", HubSelection::editMission("mission-news"), {1440, 1000}},
        {"workspace-edit:nobody", HubSelection::editMission("mission-news"), {1440, 1000}},  // left as it was
        {"workspace-edit:mission-news-dark", HubSelection::editMission("mission-news"), {1440, 1000}},
    };
    for (const auto& row : table) {
        const QString path = out.filePath(QString(row.scene).replace(':', '_').replace('/', '_') + ".png");
        EXPECT_EQ(DeveloperModes::run({"--render", row.scene, path}), 0);
        EXPECT_EQ(AgentWindows::state().selection(), row.selection) << row.scene;
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull()) << row.scene;
        EXPECT_EQ(picture.size() / picture.devicePixelRatio(), row.size) << row.scene;
        if (!qEnvironmentVariableIsEmpty("VESK_RENDER_DIR"))
            picture.save(qEnvironmentVariable("VESK_RENDER_DIR") + "/scene-" + QFileInfo(path).fileName());
    }
    EXPECT_EQ(AgentWindows::state().draft().title, "News");
    // The agent page loads its tools and the form its plugins while the scene settles.
    bool tools = false, plugins = false;
    for (const QStringList& args : engine.callArgs()) {
        tools = tools || args == QStringList{"toolbox"};
        plugins = plugins || args.value(0) == "plugins";
    }
    EXPECT_TRUE(tools);
    EXPECT_TRUE(plugins);
    EXPECT_TRUE(engine.waitUntilDone());
}
