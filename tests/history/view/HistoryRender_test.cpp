// The render mode's "history" scene over the stand-in engine, light and dark.
#include "HistoryScene.h"
#include "app/Palette.h"
#include "shell/Rendering.h"
#include "ui/Snapshot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// Given in local time, so the scene's day does not shift with the machine's time zone;
// HistoryScene::stamp turns it to UTC for the engine's JSON.
const QDateTime renderedAt(QDate(2025, 3, 19), QTime(10, 0));

}  // namespace

TEST(HistoryRender, TheSceneDrawsTheLoadedWindowInBothLooks)
{
    FakeClock clock(renderedAt);
    EngineRoot engine;
    HistoryScene::layOut(engine, renderedAt);
    QList<double> settled;
    auto sessionReads = [&] {
        int n = 0;
        // value(0) gives an empty string for a call without arguments, where indexing would fail.
        for (const QStringList& args : engine.callArgs()) n += args.value(0) == "session";
        return n;
    };
    // Holds the count from before each drawing. Without it the second look would be satisfied by
    // the first look's session calls and be drawn too early.
    int before = 0;
    // The settle time lasts until the engine has answered everything the scene asked.
    Snapshot::setSettleForTesting([&](double seconds) {
        settled << seconds;
        EXPECT_TRUE(QTest::qWaitFor([&] { return sessionReads() > before && engine.waitUntilDone(); }, 60000));
        // Thumbnails come from workers, once the tiles have been laid out.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QThreadPool::globalInstance()->waitForDone();
        }
        QCoreApplication::processEvents();
    });
    for (const char* name : {"history-light", "history-dark"}) {
        const QString path = TestHome::path() + "/" + name + ".png";
        before = sessionReads();
        Rendering::write(name, path);
        const auto bytes = Files::contents(path);
        ASSERT_TRUE(bytes.hasValue()) << name;
        const QImage image = QImage::fromData(*bytes, "PNG");
        Render::save(image, QString("render-") + name);
        // Dividing by the pixel ratio compares the logical size, whatever the scale of the render.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(1080, 680));
        const bool dark = QString(name).endsWith("dark");
        EXPECT_EQ(image.pixelColor(5, image.height() - 20), Palette::background(dark ? Palette::Tone::dark : Palette::Tone::light))
            << name;
    }
    // One settle of six seconds was asked for per look.
    EXPECT_EQ(settled, QList<double>({6, 6}));
    // The hook refers to locals of this test, so it must be removed before they go.
    Snapshot::setSettleForTesting({});
}
