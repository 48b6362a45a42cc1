/*
 * Checks what a RunReader keeps between loads of one runs folder. Each test writes run folders
 * through DataFolder, loads them and compares the questions, which come with the newest id first.
 * A run that was done when first read is answered from the reader's memory even after its files
 * change, while one still working is read again at the next load.
 */
#include "agents/RunReader.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <gtest/gtest.h>

// Inside a test body `Run` names the test's own member function.
using RunRecord = ::Run;

namespace {
QStringList questions(const QList<RunRecord>& runs)
{
    QStringList out;
    for (const RunRecord& r : runs) out << r.question;
    return out;
}
}  // namespace

TEST(RunReader, EachReaderKeepsItsOwnFinishedRuns)
{
    DataFolder data;
    data.run("chat", "20261003-081822", "first").status("done");
    data.run("chat", "20261004-081822", "second").status("working");
    const QString runs = data.runsDir("chat");

    RunReader reader;
    EXPECT_EQ(questions(reader.loadRuns(runs)), (QStringList{"second", "first"}));
    data.run("chat", "20261003-081822", "first, changed");
    data.run("chat", "20261004-081822", "second, changed");
    EXPECT_EQ(questions(reader.loadRuns(runs)), (QStringList{"second, changed", "first"}));

    // This reader has kept nothing yet, so it shows the rewritten question, which proves that
    // "first" above came from the other reader's memory and not from the disk.
    RunReader other;
    EXPECT_EQ(questions(other.loadRuns(runs)), (QStringList{"second, changed", "first, changed"}));

    // Dropping a run that was never kept, or of a folder never read, changes nothing.
    reader.dropCachedRun(runs + "/20261004-081822");
    reader.dropCachedRun(data.runsDir("nobody") + "/20261003-081822");
    EXPECT_EQ(questions(reader.loadRuns(runs)), (QStringList{"second, changed", "first"}));
}

TEST(RunReader, ARunsFolderThatIsGoneLeavesNothingBehind)
{
    DataFolder data;
    data.run("chat", "20261003-081822", "first").status("done");
    const QString runs = data.runsDir("chat");
    RunReader reader;
    EXPECT_EQ(questions(reader.loadRuns(runs)), QStringList{"first"});

    ASSERT_TRUE(QDir(runs).removeRecursively());
    EXPECT_TRUE(reader.loadRuns(runs).isEmpty());
    // The same id returns as a finished run, so a reader still holding the old one would answer
    // "first" here.
    data.run("chat", "20261003-081822", "again").status("done");
    EXPECT_EQ(questions(reader.loadRuns(runs)), QStringList{"again"});
}
