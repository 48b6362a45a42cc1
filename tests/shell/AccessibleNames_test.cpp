// What a screen reader hears: the program's real windows, opened as the user opens
// them, and the windows the render mode's scenes draw, walked through Qt's
// accessibility interface as the desktop's accessibility bus reads them. Every control
// a keyboard or a screen reader reaches, list items and table cells included, has a
// name in words (not a symbol's name such as "sparkles"), a drop-down is named by its
// label rather than by its value, no two controls of a window share a name, and a
// window says it is a window.
#include "RealWindows.h"
#include "shell/RenderScenes.h"
#include "support/AccessibleWalk.h"
#include "support/ScopedEnv.h"
#include "teamchat/ChatData.h"
#include "ui/WindowRole.h"

#include <QAccessible>
#include <QJsonArray>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

QStringList faultsOfWindow(const QString& name, QWidget* window)
{
    QStringList faults;
    if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(window); !i || i->role() != QAccessible::Window)
        faults << name + ": the window says it is " + (i ? "a " + QString::number(i->role(), 16) : "nothing");
    faults << AccessibleWalk::silent(name, window);
    faults << AccessibleWalk::shared(name, window);
    // VESK_NAMES_COUNT=1 prints what each window offers, for a closing note.
    if (qEnvironmentVariableIsSet("VESK_NAMES_COUNT"))
        std::printf("%s: %s unnamed\n", qPrintable(name), qPrintable(AccessibleWalk::count(window)));
    return faults;
}

// Each scene that draws a window or a part of one, and the agents the call scenes show.
struct NamedScene {
    const char* name;
    const char* agents = nullptr;
};
const NamedScene namedScenes[] = {
    {"mirel"}, {"site-"}, {"orgchart-team"}, {"teamchat"}, {"teamchat:first:profile:short:w=1400"},
    {"teamchat:team:orgchart"}, {"teamchat:groupdm:pins:react"}, {"teamchat:mirel:quote"}, {"teamchat:x:list-cards"},
    {"teamchat:first:chips"}, {"teamchat:mirel:advanced"}, {"teamchat:first:newagent"}, {"teamchat:mirel::emoji"},
    {"teamchat:mirel:call", "3"}, {"teamchat:mirel:screencall", "8"}, {"pair"}, {"pin"}, {"dock"}, {"history"},
    {"settings-screenshots"}, {"settings-support"}, {"settings-chats"}, {"settings-voice"}, {"setup"}, {"setup-fresh"},
    {"group-name"}, {"status"}, {"status-picked"}, {"commands"}, {"screenshots"}, {"workspace-edit:mission-b"},
    {"workspace-new-agent"}, {"workspace-person:ann"}, {"workspace-agent:mission-b"}, {"teamwork"}, {"Status"},
};

// Two missions with members, a person, a group chat and a one-to-one chat.
void layOutForScenes(ChatData& data)
{
    data.agent("chat", "Your chief of staff.").agent("person-ann").agent("person-bo");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    data.mission("mission-ai-agents", QJsonObject{{"title", "AI agents"}, {"brief", "Follow the agent news"},
                                                  {"satellites", QJsonArray{ChatData::satellite("hn")}}});
    data.mission("mission-b", QJsonObject{{"title", "Beta"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    data.chatRun("chat", "20260309-090000", "What's on my plate today?").sessionID("s1").result("Three things.");
    data.run("mission-ai-agents", "20260310-100000", "Pull").status("done").report("pull").result("Quiet weekend.");
    for (const auto& [agent, id, party] : QList<std::tuple<QString, QString, QString>>{
             {"person-ann", "20260309-090001", "person:ann"}, {"person-bo", "20260309-090002", "person:bo"}}) {
        data.dmRun(agent, id, party).file("group", "group-0000000a");
    }
}

}  // namespace

TEST(AccessibleNames, EveryControlOfTheRealWindowsHasANameInWords)
{
    RealWindows windows;
    QStringList faults;
    int walked = 0;
    windows.walk([&](const QString& name, QWidget* window) {
        faults << faultsOfWindow(name, window);
        ++walked;
    });
    // Each step showed its window (the hub twice, Settings once a pane, …).
    EXPECT_GE(walked, int(windows.steps().size()));
    EXPECT_EQ(faults.join('\n').toStdString(), "");
}

TEST(AccessibleNames, EveryControlOfTheScenesHasANameInWords)
{
    WindowRole::install();
    FakeColorScheme desktop;
    EngineRoot engine;
    ChatData data;
    layOutForScenes(data);
    data.store();

    QStringList faults;
    for (const NamedScene& scene : namedScenes) {
        std::optional<ScopedEnv> agents;
        if (scene.agents) agents.emplace("VESK_RENDER_AGENTS", scene.agents);
        const RenderScene& row = RenderScenes::match(scene.name);
        ASSERT_TRUE(bool(row.build)) << scene.name;
        RenderScene::Drawn drawn = row.build(scene.name);
        ASSERT_TRUE(drawn.view) << scene.name;
        drawn.view->resize(drawn.size.isEmpty() ? row.size : drawn.size);
        drawn.view->show();
        RealWindows::settle();
        faults << AccessibleWalk::silent(scene.name, drawn.view.get());
    }
    EXPECT_EQ(faults.join('\n').toStdString(), "");
    EXPECT_TRUE(engine.waitUntilDone());
}
