/*
 * Renders settings scenes to PNG files through the --render mode and checks each result. A scene's
 * name goes in, the shared navigator is left at the matching pane, and the picture is read back
 * from disk to compare its size. The log is searched too, since a pane that is not built in could
 * still give a picture of the right size.
 */
#include "app/SettingsNav.h"
#include "base/Files.h"
#include "shell/DeveloperModes.h"
#include "support/FakeColorScheme.h"
#include "support/TestHome.h"
#include "ui/Snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

// Each settings scene draws the window's content at its pane, in both appearances.
TEST(SettingsScenes, EachSceneDrawsTheViewAtItsPane)
{
    // Settling is cut to one pass over the event loop, whatever delay is asked for. The hook is
    // shared, so the last line clears it.
    Snapshot::setSettleForTesting([](double) { QCoreApplication::processEvents(); });
    FakeColorScheme desktop;
    const QString folder = TestHome::path() + "/shots";
    QDir().mkpath(folder);
    struct Case {
        const char* name;
        SettingsPane pane;
        QSize size;
    } cases[] = {
        {"settings-screenshots", SettingsPane::screenshots, {900, 700}},
        {"settings-support-dark", SettingsPane::support, {900, 600}},
        {"settings-chats-light", SettingsPane::chats, {900, 700}},
        {"settings-voice-dark", SettingsPane::voice, {900, 700}},
    };
    for (const Case& c : cases) {
        const QString path = folder + "/" + c.name + ".png";
        EXPECT_EQ(DeveloperModes::run({"--render", c.name, path}), 0);
        EXPECT_EQ(SettingsNav::shared().pane(), c.pane) << c.name;
        const auto bytes = Files::contents(path);
        ASSERT_TRUE(bytes.hasValue()) << c.name;
        const QImage image = QImage::fromData(*bytes, "PNG");
        // The file holds device pixels, so they are divided by the ratio first: 1800 by 1400 at
        // ratio 2 counts as 900 by 700.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), c.size) << c.name;
        EXPECT_FALSE(TestHome::readLog().contains("not built in")) << c.name;
    }
    Snapshot::setSettleForTesting({});
}
