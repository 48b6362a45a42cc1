/*
 * Checks that a run over the fleet layouts stores each layout, asks a callback for its picture and
 * writes what comes back as a PNG into a folder. The tests share one helper that captures the
 * run's two output streams as text, and they differ in the callback: plain images for order and
 * naming, missing images for skipping, an unusable folder for failures, and the real pane over
 * sample data at the end. The layout and the labs.topics setting live in the shared Defaults and
 * outlast a run, so the tests read them back afterwards.
 */
#include "fleet/view/FleetShots.h"

#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {
// Expects exit code 0 from the run, also for the test whose writes fail: a picture that cannot be
// written is reported as text on the error stream and does not change the result.
QString runInto(const QString& folder, const FleetShots::Picture& picture, QString* errors = nullptr)
{
    char* text = nullptr;
    size_t size = 0;
    char* errText = nullptr;
    size_t errSize = 0;
    // The memory streams set the buffer pointers and sizes on a flush or close, so both are closed
    // before the text is read. The buffers then belong to the caller and are released with free,
    // after QString has copied them.
    FILE* out = open_memstream(&text, &size);
    FILE* err = open_memstream(&errText, &errSize);
    EXPECT_EQ(FleetShots::run(folder, picture, out, err), 0);
    std::fclose(out);
    std::fclose(err);
    const QString printed = QString::fromUtf8(text, qsizetype(size));
    if (errors) *errors = QString::fromUtf8(errText, qsizetype(errSize));
    std::free(text);
    std::free(errText);
    return printed;
}
}  // namespace

TEST(FleetShots, WritesOnePictureALayoutInOrder)
{
    QTemporaryDir folder;
    QStringList asked;
    const QString printed = runInto(folder.path(), [&](const QString& layout) -> std::optional<QImage> {
        // Reads the setting inside the callback, which catches its value at the moment of drawing.
        // A layout stored too late would show up as a pair such as "board=outline".
        asked << layout + "=" + Defaults::shared().get(FleetShots::layoutKey);
        QImage image(1920, 1240, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    });
    // The layout is stored before each picture is drawn.
    EXPECT_EQ(asked, (QStringList{"outline=outline", "board=board", "org=org", "teams=teams", "radial=radial", "table=table"}));
    EXPECT_EQ(printed, "wrote fleet-outline.png\nwrote fleet-board.png\nwrote fleet-org.png\nwrote fleet-teams.png\n"
                       "wrote fleet-radial.png\nwrote fleet-table.png\n");
    for (const QString& layout : FleetShots::layouts()) {
        const QImage written(folder.path() + "/fleet-" + layout + ".png");
        EXPECT_EQ(written.size(), QSize(1920, 1240)) << layout.toStdString();
    }
    EXPECT_EQ(Defaults::shared().get(FleetShots::layoutKey), "table");
    EXPECT_EQ(Defaults::shared().boolean("labs.topics"), true);
}

TEST(FleetShots, LayoutsThatCannotBeDrawnAreSkippedSilently)
{
    QTemporaryDir folder;
    const QString printed = runInto(folder.path(), [](const QString& layout) -> std::optional<QImage> {
        if (layout == "org") return QImage(8, 8, QImage::Format_ARGB32);
        // A null image counts like no answer at all: no file, no "wrote" line.
        if (layout == "teams") return QImage();  // drawn, but nothing to encode
        return std::nullopt;
    });
    EXPECT_EQ(printed, "wrote fleet-org.png\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"fleet-org.png"});
    // The callback declined the table, yet it is the stored layout, because storing comes before
    // asking.
    EXPECT_EQ(Defaults::shared().get(FleetShots::layoutKey), "table");
}

TEST(FleetShots, AFailedWriteIsSaidOnStandardError)
{
    QTemporaryDir folder;
    const QString missing = folder.path() + "/file-not-folder";
    // A plain file stands where the folder should be, so a write below it fails without relying on
    // file permissions.
    ASSERT_TRUE(Files::writeAtomic(missing, "x"));
    QString errors;
    const QString printed = runInto(missing, [](const QString& layout) -> std::optional<QImage> {
        // Pictures come for the first and the last layout, so the second error line shows that the
        // run goes on after a failure.
        if (layout != "outline" && layout != "table") return std::nullopt;
        return QImage(4, 4, QImage::Format_ARGB32);
    }, &errors);
    EXPECT_EQ(printed, "");
    const QStringList lines = errors.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << errors.toStdString();
    EXPECT_TRUE(lines[0].startsWith("could not write fleet-outline.png: ")) << lines[0].toStdString();
    EXPECT_GT(lines[0].size(), QString("could not write fleet-outline.png: ").size()) << "a reason is given";
    EXPECT_TRUE(lines[1].startsWith("could not write fleet-table.png: "));
    // The same folder written into once it exists: each write is announced.
    QFile::remove(missing);
    // The file had to go first, since mkpath cannot make a folder where a file has the same name.
    ASSERT_TRUE(QDir().mkpath(missing));
    EXPECT_EQ(runInto(missing, [](const QString& layout) -> std::optional<QImage> {
        if (layout != "outline") return std::nullopt;
        return QImage(4, 4, QImage::Format_ARGB32);
    }), "wrote fleet-outline.png\n");
}

TEST(FleetShots, ThePaneInEachLayoutOverADataFolder)
{
    // Pins the time to the same day as the run id below, so the drawing does not depend on when
    // the test runs.
    FakeClock clock(QDateTime(QDate(2026, 3, 11), QTime(10, 0), Qt::LocalTime));
    ChatData data;
    const QJsonArray team{ChatData::satellite("scout"), ChatData::satellite("writer")};
    data.mission("mission-news", QJsonObject{{"title", "News desk"}, {"circle", "Ops"}, {"satellites", team}});
    data.mission("mission-watch", QJsonObject{{"title", "Price watch"}, {"kind", "watch"}});
    data.run("mission-news", "20260311-080000").report("report");
    QTemporaryDir folder;
    QString errors;
    // The real drawing function takes the place of the lambdas, so this run covers the pane itself
    // as well as the file writing.
    const QString printed = runInto(folder.path(), FleetShots::pane, &errors);
    EXPECT_EQ(printed, "wrote fleet-outline.png\nwrote fleet-board.png\nwrote fleet-org.png\nwrote fleet-teams.png\n"
                       "wrote fleet-radial.png\nwrote fleet-table.png\n");
    EXPECT_EQ(errors, "");
    for (const QString& layout : FleetShots::layouts()) {
        const QImage written(folder.path() + "/fleet-" + layout + ".png");
        EXPECT_EQ(written.size(), QSize(1920, 1240)) << layout.toStdString();
        Render::save(written, "fleet-shot-" + layout);
    }
    // Drawn, not blank: the table's picture has more than the background.
    const QImage table(folder.path() + "/fleet-table.png");
    QSet<QRgb> colours;
    // Samples every eighth pixel both ways, 240 × 155 points for a 1920 × 1240 picture, which is
    // enough to find more than three colours without reading the whole image.
    for (int y = 0; y < table.height(); y += 8)
        for (int x = 0; x < table.width(); x += 8) colours.insert(table.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    EXPECT_EQ(Defaults::shared().get(FleetShots::layoutKey), "table");
    EXPECT_EQ(Defaults::shared().boolean("labs.topics"), true);
}
