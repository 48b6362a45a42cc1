// The render mode's sheet scenes: the group name sheet over the first group
// chat and the status sheet of the first mission, in both appearances, each at
// its size; the text that stands in without them; and nothing saved.
#include "base/Files.h"
#include "shell/DeveloperModes.h"
#include "shell/RenderingTest.h"
#include "support/FakeColorScheme.h"
#include "teamchat/ChatData.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Drawn {
    QImage image;
    QSize size;  // in points
};

// `tag` names the saved copy, so the stand-ins do not hide the sheets.
Drawn render(const QString& scene, const QTemporaryDir& out, const QString& tag = {})
{
    const QString path = out.filePath(scene + ".png");
    EXPECT_EQ(DeveloperModes::run({"--render", scene, path}), 0);
    const QImage image(path);
    if (!qEnvironmentVariableIsEmpty("VESK_RENDER_DIR") && !image.isNull())
        image.save(qEnvironmentVariable("VESK_RENDER_DIR") + "/scene-" + tag + QFileInfo(path).fileName());
    return {image, image.isNull() ? QSize() : image.size() / image.devicePixelRatio()};
}

// The group files anywhere in the data folder.
QStringList groupFiles()
{
    QStringList out;
    for (QDirIterator it(TestHome::dataFolder(), QDirIterator::Subdirectories); it.hasNext();)
        if (it.next().section('/', -1).startsWith("group-")) out << it.filePath();
    return out;
}

}  // namespace

TEST(SheetScenes, EachSheetAtItsSizeInBothAppearancesAndNothingSaved)
{
    QuickSettle settle;
    FakeColorScheme desktop;
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.dmRun("chat", "20260303-090000", "mirel").file("group", "group-0000000a");
    data.dmRun("person-ann", "20260303-090001", "person:ann").file("group", "group-0000000a");
    data.dmRun("person-ann", "20260302-090001", "person:ann");  // one to one: no group
    data.mission("mission-news", QJsonObject{{"title", "News"}}).agentFile("mission-news", "done", "paused\n");
    data.store();
    QTemporaryDir out;

    const struct { const char* scene; QSize size; } cases[] = {
        {"group-name", {380, 330}},
        {"group-name-emoji", {380, 330}},
        {"status", {420, 260}},
        {"status-picked", {420, 260}},
    };
    for (const auto& c : cases) {
        const Drawn light = render(QString(c.scene) + "-light", out);
        const Drawn dark = render(QString(c.scene) + "-dark", out);
        EXPECT_EQ(light.size, c.size) << c.scene;
        EXPECT_EQ(dark.size, c.size) << c.scene;
        // The window's ground follows the appearance.
        EXPECT_GT(light.image.pixelColor(2, 2).lightness(), 200) << c.scene;
        EXPECT_LT(dark.image.pixelColor(2, 2).lightness(), 80) << c.scene;
    }
    // The sample values differ from scene to scene.
    EXPECT_NE(render("group-name-light", out).image, render("group-name-emoji-light", out).image);
    EXPECT_NE(render("status-light", out).image, render("status-picked-light", out).image);
    // A scene's sheet is drawn, never saved: no group file, the mission still paused.
    EXPECT_EQ(groupFiles(), QStringList{});
    EXPECT_EQ(Files::read(data.agentDir("mission-news") + "/done"), QByteArray("paused\n"));
}

TEST(SheetScenes, WithoutAGroupChatOrAMissionATextStandsIn)
{
    QuickSettle settle;
    FakeColorScheme desktop;
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.dmRun("person-ann", "20260302-090001", "person:ann");  // one to one only
    data.store();
    QTemporaryDir out;
    const struct { const char* scene; QSize size; } cases[] = {
        {"group-name", {380, 100}},
        {"group-name-emoji-dark", {380, 100}},
        {"status", {420, 100}},
        {"status-picked-dark", {420, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(render(c.scene, out, "none-").size, c.size) << c.scene;
}
