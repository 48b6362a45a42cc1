// Every row of the scene table draws its view: for each name the row that
// answers it, its size, its settle time, in the light and the dark
// appearance, over a data folder with a little of everything; and the rows
// that stand in when their data is missing.
#include "hub/HubState.h"
#include "profiles/view/OrgChart.h"
#include "shell/DeveloperModes.h"
#include "shell/RenderScenes.h"
#include "shell/Rendering.h"
#include "support/EngineRoot.h"
#include "support/FakeColorScheme.h"
#include "support/ScopedEnv.h"
#include "teamchat/ChatData.h"
#include "RenderingTest.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <cctype>
#include <optional>

namespace {

// One case of the table: a scene name and what must come of it. The last two fields have defaults,
// so most rows leave them out; the call scenes spell out `true` only to reach `agents` behind it.
struct Scene {
    const char* name;
    const char* row;      // the row that must answer the name
    int w, h;             // points
    double settle;
    bool followsAppearance = true;  // false where the scene paints its own ground
    const char* agents = nullptr;   // VESK_RENDER_AGENTS for the call scenes
};

// Two missions with members ("ai-agents" first among teams), a plain one, a
// person, a group chat and a one-to-one chat, and the assistant's replies.
void layOut(ChatData& data)
{
    data.agent("chat", "Your chief of staff.").agent("person-ann").agent("person-bo");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    data.mission("mission-ai-agents", QJsonObject{{"title", "AI agents"}, {"brief", "Follow the agent news"},
                                                  {"satellites", QJsonArray{ChatData::satellite("hn"), ChatData::satellite("reddit")}}});
    // No satellites: this is the plain mission.
    data.mission("mission-check-heartbeat", QJsonObject{{"title", "Heartbeat"}});
    data.mission("mission-b", QJsonObject{{"title", "Beta"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    data.chatRun("chat", "20260309-090000", "What's on my plate today?").sessionID("s1").result("Three things: the notes, Ann, the train.");
    data.run("mission-ai-agents", "20260310-100000", "Pull").status("done").report("pull").result("Quiet weekend.");
    // The first two runs share a group id and form the group chat. The third has an empty one, so
    // it gets no "group" file and stays a one-to-one chat with Bo.
    for (const auto& [agent, id, party, group] :
         QList<std::tuple<QString, QString, QString, QString>>{{"person-ann", "20260309-090001", "person:ann", "group-0000000a"},
                                                               {"person-bo", "20260309-090002", "person:bo", "group-0000000a"},
                                                               {"person-bo", "20260308-090000", "person:bo", ""}}) {
        DataFolder::RunFolder r = data.dmRun(agent, id, party);
        if (!group.isEmpty()) r.file("group", group.toUtf8());
    }
}

// The average lightness of the whole picture, from 0 for black to 1 for white, for comparisons
// where a single pixel would say too little.
double meanLightness(const QImage& image)
{
    // Smooth scaling blends the pixels it drops into the 4096 that stay, so small details still
    // count. The distorted shape does not matter to an average.
    const QImage small = image.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) sum += small.pixelColor(x, y).lightnessF();
    return sum / (small.width() * small.height());
}

// Draws `name` through the mode and reads the picture back; empty when none was written.
QImage render(const QString& name, const QTemporaryDir& out)
{
    // Options in a name are set off by colons, which become underscores in the file name:
    // "teamchat:first:chips-dark" is written to "teamchat_first_chips-dark.png". The name is
    // copied because replace() changes the string it is called on.
    const QString path = out.filePath(QString(name).replace(':', '_') + ".png");
    // Expected, not asserted: a failed run still returns a null image, and the caller decides
    // whether it can go on.
    EXPECT_EQ(DeveloperModes::run({"--render", name, path}), 0) << name.toStdString();
    QImage image(path);
    // The temporary folder goes away with the test; setting VESK_RENDER_DIR keeps a copy, such as
    // "scene-mirel-dark.png", to look at afterwards.
    if (!qEnvironmentVariableIsEmpty("VESK_RENDER_DIR") && !image.isNull())
        image.save(qEnvironmentVariable("VESK_RENDER_DIR") + "/scene-" + QFileInfo(path).fileName());
    return image;
}

// The size in points, which is what the table holds: 1120 by 1800 pixels at a ratio of 2 are 560
// by 900.
QSize points(const QImage& image) { return image.size() / image.devicePixelRatio(); }

// Whether any window reached the screen.
QStringList shownWindows()
{
    // Returns class names and titles instead of a yes or no, so that a failed comparison with the
    // empty list tells which window appeared.
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out << QString::fromLatin1(w->metaObject()->className()) + " " + w->windowTitle();
    return out;
}

// A row can answer more names than its own: "site-" also takes "site-profile", and "teamchat"
// takes whatever options follow the colon, where "w=1400" widens the picture from 1100 to 1400.
// The last two names show the fallback to "welcome": "Status" is not "status", so case counts. A
// case's place in this array is part of its test name, so a row put in the middle renames those
// after it.
const Scene scenes[] = {
    {"mirel", "mirel", 560, 900, 2},
    {"site-", "site-", 1180, 760, 3},
    {"site-profile", "site-", 1180, 760, 3},
    {"orgchart-team", "orgchart-team", 360, 480, 3},
    {"teamchat", "teamchat", 1100, 720, 3},
    {"teamchat:first:profile:short:w=1400", "teamchat", 1400, 720, 3},
    {"teamchat:team:orgchart", "teamchat", 1100, 720, 3},
    {"teamchat:groupdm:pins:react", "teamchat", 1100, 720, 3},
    {"teamchat:mirel:quote", "teamchat", 1100, 720, 3},
    {"teamchat:mirel:queued:short", "teamchat", 1100, 720, 3},
    {"teamchat:x:list-cards", "teamchat", 1100, 720, 3},
    {"teamchat:first:repin", "teamchat", 1100, 720, 3},
    {"teamchat:first:chips", "teamchat", 1100, 720, 3},
    {"teamchat:mirel:advanced", "teamchat", 1100, 720, 3},
    {"teamchat:first:newagent", "teamchat", 1100, 720, 3},
    {"teamchat:mirel::emoji", "teamchat", 340, 330, 3},
    {"teamchat:mirel:call", "teamchat", 1100, 720, 3, true, "3"},
    {"teamchat:mirel:videocall", "teamchat", 1100, 720, 3, true, "3"},
    {"teamchat:mirel:screencall", "teamchat", 1100, 720, 3, true, "8"},
    {"teamchat:mirel:bothcall", "teamchat", 1100, 720, 3, true, "8"},
    {"pair", "pair", 520, 600, 2},
    {"avatars", "avatars", 720, 192, 2},
    {"marks", "marks", 260, 112, 2},
    {"pin", "pin", 1260, 240, 2},
    {"dock", "dock", 260, 900, 2},
    {"history", "history", 1080, 680, 6},
    {"settings-screenshots", "settings-screenshots", 900, 700, 2},
    {"settings-support", "settings-support", 900, 600, 2},
    {"setup", "setup", 580, 760, 2},
    {"setup-fresh", "setup-fresh", 580, 760, 2},
    {"group-name", "group-name", 380, 330, 2},
    {"group-name-emoji", "group-name-emoji", 380, 330, 2},
    {"status", "status", 420, 260, 2},
    {"status-picked", "status-picked", 420, 260, 2},
    {"settings-chats", "settings-chats", 900, 700, 2},
    {"settings-voice", "settings-voice", 900, 700, 2},
    {"commands", "commands", 760, 620, 4},
    {"commands:code", "commands", 760, 620, 4},
    {"dock-icon", "dock-icon", 640, 190, 2, false},  // its own gradient ground
    {"screenshots", "screenshots", 680, 420, 2},
    {"workspace-edit:mission-b", "workspace-edit:", 1440, 1000, 4},
    {"workspace-new-agent", "workspace-new-agent", 1440, 2000, 4},
    {"workspace-person:ann", "workspace-person:", 1440, 1000, 4},
    {"workspace-agent:mission-b", "workspace-agent:", 1440, 1000, 4},
    {"teamwork", "teamwork", 1440, 860, 2},
    {"Status", "welcome", 600, 560, 2},
    {"lenses", "welcome", 600, 560, 2},
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside Scene; without it a
// failure would print the struct's raw bytes.
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

// GoogleTest takes only letters, digits and underscores here and wants each name once. The index
// keeps names apart that differ only in a replaced character; "site-profile" at index 2 becomes
// "2_site_profile".
std::string caseName(const ::testing::TestParamInfo<Scene>& info)
{
    std::string out = std::to_string(info.index) + "_";
    // The cast is needed because isalnum() is undefined for a negative char.
    for (const char* c = info.param.name; *c; ++c) out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return out;
}

class EveryScene : public ::testing::TestWithParam<Scene> {};

}  // namespace

TEST_P(EveryScene, DrawsItsViewAtItsSizeInBothAppearances)
{
    const Scene& scene = GetParam();
    QuickSettle settle;
    FakeColorScheme desktop;
    EngineRoot engine;
    // Optional so that the variable is set only for the cases that name a value, yet stays set
    // until the test ends and not just inside the `if`.
    std::optional<ScopedEnv> agents;
    if (scene.agents) agents.emplace("VESK_RENDER_AGENTS", scene.agents);
    ChatData data;
    layOut(data);
    data.store();
    QTemporaryDir out;

    // The row is checked apart from the picture because size alone cannot tell some rows apart:
    // "setup" and "setup-fresh" are both 580 by 760.
    const RenderScene& row = RenderScenes::match(scene.name);
    ASSERT_EQ(row.name, scene.row);
    ASSERT_TRUE(bool(row.build));
    QImage light, dark;
    for (QImage* picture : {&light, &dark}) {
        // The pointer tells which of the two pictures is being drawn, and so which suffix the name
        // gets.
        const QString name = QString(scene.name) + (picture == &dark ? "-dark" : "-light");
        *picture = render(name, out);
        // Asserted, since the pixel comparison further down reads from both pictures.
        ASSERT_FALSE(picture->isNull()) << name.toStdString() << " wrote no picture";
        EXPECT_EQ(points(*picture), QSize(scene.w, scene.h)) << name.toStdString();
        EXPECT_EQ(shownWindows(), QStringList{}) << name.toStdString();
    }
    // One entry for each picture drawn, so two equal ones: "history" must give 6 and 6.
    EXPECT_EQ(settle.seconds(), QList<double>({scene.settle, scene.settle}));
    EXPECT_FALSE(TestHome::readLog().contains("not built in")) << TestHome::readLog().toStdString();
    // The window's ground follows the appearance.
    if (scene.followsAppearance) {
        // The pixel near the corner stands for the ground. The margin of 0.3 asks for a real
        // change of appearance: with a light ground of 0.95, the dark one must lie below 0.65.
        EXPECT_LT(dark.pixelColor(1, 1).lightnessF() + 0.3, light.pixelColor(1, 1).lightnessF());
    }
    // What the views asked of the engine has ended before the test does.
    EXPECT_TRUE(engine.waitUntilDone());
}

// The cases run under names such as
// "Rendering/EveryScene.DrawsItsViewAtItsSizeInBothAppearances/0_mirel", which is what a test
// filter has to match.
INSTANTIATE_TEST_SUITE_P(Rendering, EveryScene, ::testing::ValuesIn(scenes), caseName);

// Without their data, the sheets say so at a smaller size, the hub stays as it
// was and the org chart shows its lead alone.
TEST(Rendering, ScenesWithoutTheirDataFallBack)
{
    QuickSettle settle;
    FakeColorScheme desktop;
    EngineRoot engine;
    ChatData data;
    // No mission is laid out and no run has a group, which is what sends the sheets to their
    // fallbacks.
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.dmRun("person-ann", "20260302-090001", "person:ann");  // one to one only
    data.store();
    QTemporaryDir out;

    const struct { const char* name; const char* text; QSize size; } sheets[] = {
        {"group-name", "No group chat yet", {380, 100}},
        {"group-name-emoji", "No group chat yet", {380, 100}},
        {"status", "No mission yet", {420, 100}},
        {"status-picked", "No mission yet", {420, 100}},
    };
    for (const auto& c : sheets) {
        // Built directly first, to read the label's text, which a picture cannot give; the loop
        // below then draws the same scene through the mode to check the size of the file.
        RenderScene::Drawn drawn = RenderScenes::match(c.name).build(c.name);
        const auto* label = qobject_cast<QLabel*>(drawn.view.get());
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(drawn.size, c.size) << c.name;
        for (const char* look : {"-light", "-dark"})
            EXPECT_EQ(points(render(QString(c.name) + look, out)), c.size) << c.name << look;
    }

    HubState& hub = AgentWindows::state();
    // A selection other than the scene's own, so that the check after the render can tell a hub
    // left alone from one that was changed.
    hub.setSelection(HubSelection::person("ann"));
    // The unknown mission still gives a picture of the full size.
    EXPECT_EQ(points(render("workspace-edit:nobody", out)), QSize(1440, 1000));
    EXPECT_EQ(hub.selection(), HubSelection::person("ann"));
    EXPECT_EQ(hub.form(), nullptr);  // no mission form was opened

    // `org` owns the view and has to outlive `chart`, which only points into it.
    RenderScene::Drawn org = RenderScenes::match("orgchart-team").build("orgchart-team");
    const auto* chart = org.view->findChild<OrgChart*>();
    ASSERT_NE(chart, nullptr);
    // Asserted because first() below needs an entry.
    ASSERT_EQ(chart->chain().size(), 1);
    EXPECT_EQ(chart->chain().first().name, "Lead");
    EXPECT_TRUE(chart->team().isEmpty());
    EXPECT_EQ(points(render("orgchart-team", out)), QSize(360, 480));
    EXPECT_TRUE(engine.waitUntilDone());
}

// A "-dark" inside the name is taken out but forces nothing: the picture is the
// one the desktop's own appearance gives.
TEST(Rendering, ADarkInsideTheNameDrawsTheSceneInTheDesktopsAppearance)
{
    QuickSettle settle;
    FakeColorScheme desktop;
    QTemporaryDir out;
    // The inner "-dark" is cut out and the parts around it joined, which gives "setup-fresh" with
    // no forced appearance.
    const Rendering::Name name = Rendering::parse("setup-dark-fresh");
    EXPECT_EQ(name.base, "setup-fresh");
    EXPECT_EQ(name.appearance, Rendering::Forced::none);
    const QImage inside = render("setup-dark-fresh", out);
    const QImage plain = render("setup-fresh", out);
    // Two null images compare equal, so without this check the comparison below would pass with
    // nothing drawn.
    ASSERT_FALSE(inside.isNull());
    EXPECT_EQ(inside, plain);
    // As a suffix, "-dark" does force the appearance: the average must fall by more than 0.2. This
    // also shows that the desktop here is not dark itself, in which case the equal pictures above
    // would prove little.
    EXPECT_LT(meanLightness(render("setup-fresh-dark", out)) + 0.2, meanLightness(inside));
}
