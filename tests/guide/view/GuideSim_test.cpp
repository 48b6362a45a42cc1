// The simulation run as the developer starts it: the program itself as a child.
#include "base/Proc.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the program with --guide-sim and an output folder, blocking until the child ends or a
// minute has passed. The tests then read its printed report, where "== " opens a group and an
// indented PASS or FAIL gives each check's outcome. One test compares the folder with the list of
// picture names; the other passes a folder that doesn't exist and expects the same checks to pass
// with nothing written.
ProcResult simulate(const QString& out)
{
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.timeoutMs = 60000;
    return QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--guide-sim", out}, options));
}

const QStringList pictures{"sim-1.png", "sim-2.png", "sim-3.png", "sim-4.png", "sim-5.png",
                           "sim-noring.png", "sim-pill.png", "sim-thinking.png", "sim-pill-thinking.png"};

}  // namespace

TEST(GuideSim, EveryCheckPassesAndTheNinePicturesAreWritten)
{
    QTemporaryDir dir;
    const ProcResult got = simulate(dir.path());
    ASSERT_TRUE(got.started);
    EXPECT_EQ(got.exitCode, 0) << got.err.toStdString();
    const QStringList lines = got.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QRegularExpression("^== ")).size(), 8);
    // The count is exact, so a check added to the simulation changes this number and its twin in
    // the next test.
    EXPECT_EQ(lines.filter(QRegularExpression("^  PASS ")).size(), 27);
    EXPECT_EQ(lines.filter(QRegularExpression("^  FAIL ")).size(), 0);
    // Stops here on empty output, because first() and last() need at least one line.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "== three steps on one box: 1 click, 2 type, 3 enter");
    EXPECT_TRUE(lines.contains("  PASS type in a box just beside it \u2192 step 5"));
    EXPECT_TRUE(lines.contains("  PASS panel with rings top right and bottom right \u2192 bottom left"));
    EXPECT_EQ(lines.last(), "all passed");
    QStringList found = QDir(dir.path()).entryList({"*.png"}, QDir::Files);
    found.sort();
    QStringList wanted = pictures;
    wanted.sort();
    // Both lists are sorted, so only the names matter; an extra PNG fails this as surely as a
    // missing one.
    EXPECT_EQ(found, wanted);
    for (const QString& p : pictures) {
        const QImage image(dir.filePath(p));
        EXPECT_FALSE(image.isNull()) << p.toStdString();
        EXPECT_GT(image.width(), 40) << p.toStdString();
    }
    // The pill is narrower than the panel.
    EXPECT_LT(QImage(dir.filePath("sim-pill.png")).width(), QImage(dir.filePath("sim-1.png")).width());
    if (!qEnvironmentVariableIsEmpty("VESK_RENDER_DIR"))
        for (const QString& p : pictures) QFile::copy(dir.filePath(p), qEnvironmentVariable("VESK_RENDER_DIR") + "/" + p);
}

TEST(GuideSim, IntoAMissingFolderTheChecksStillRunAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("nowhere");
    const ProcResult got = simulate(missing);
    EXPECT_EQ(got.exitCode, 0);
    const QStringList lines = got.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QRegularExpression("^  PASS ")).size(), 27);
    EXPECT_EQ(lines.last(), "all passed");
    EXPECT_FALSE(QDir(missing).exists());
    // The parent folder is looked at too, so pictures written beside the missing folder would
    // show.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}
