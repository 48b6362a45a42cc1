/*
 * Checks how the fleet pictures are produced: for each layout in turn the run stores the layout
 * setting, asks a callback for an image, writes it as a PNG and prints a line. The tests pass
 * their own callbacks, so no real window is drawn, and compare the printed text, the files and the
 * stored layout. The setting is shared by the whole process and keeps the last layout after a run.
 */
#include "shell/FleetShots.h"

#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {
// Runs the pictures with an in-memory stream as output and returns what was printed. It also
// expects exit code 0, so every test here checks that too, even when layouts are skipped or a
// write fails.
QString runInto(const QString& folder, const FleetShots::Picture& picture)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    EXPECT_EQ(FleetShots::run(folder, picture, out), 0);
    // Closing flushes the stream and brings text and size up to date; they must not be read before
    // this. The buffer then belongs to the caller, hence the free below.
    std::fclose(out);
    const QString printed = QString::fromUtf8(text, qsizetype(size));
    std::free(text);
    return printed;
}
}  // namespace

TEST(FleetShots, WritesOnePictureALayoutInOrder)
{
    QTemporaryDir folder;
    QStringList asked;
    const QString printed = runInto(folder.path(), [&](const QString& layout) -> std::optional<QImage> {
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
        if (layout == "teams") return QImage();  // drawn, but nothing to encode
        return std::nullopt;
    });
    EXPECT_EQ(printed, "wrote fleet-org.png\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"fleet-org.png"});
    // The callback gave nothing for "table", yet it is the stored layout: the setting moves on for
    // skipped layouts as well.
    EXPECT_EQ(Defaults::shared().get(FleetShots::layoutKey), "table");
}

TEST(FleetShots, AFailedWriteIsStillAnnounced)
{
    QTemporaryDir folder;
    const QString missing = folder.path() + "/file-not-folder";
    // A plain file stands where the folder should be, so no picture can be created beneath it.
    ASSERT_TRUE(Files::writeAtomic(missing, "x"));
    const QString printed = runInto(missing, [](const QString& layout) -> std::optional<QImage> {
        if (layout != "outline") return std::nullopt;
        return QImage(4, 4, QImage::Format_ARGB32);
    });
    EXPECT_EQ(printed, "wrote fleet-outline.png\n");
}
