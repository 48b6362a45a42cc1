#include "base/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
int modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mode & 07777;
}
}  // namespace

TEST(Files, WriteAtomicCreatesWithExactModeWhateverTheUmask)
{
    const mode_t old = ::umask(0077);
    const QString path = QDir::homePath() + "/a/b/secret.json";
    ASSERT_TRUE(Files::writeAtomic(path, "{}", Files::Private));
    EXPECT_EQ(modeOf(path), 0600);
    ASSERT_TRUE(Files::writeAtomic(QDir::homePath() + "/public.txt", "x", Files::Public));
    EXPECT_EQ(modeOf(QDir::homePath() + "/public.txt"), 0644);
    ::umask(old);
    EXPECT_EQ(Files::read(path), QByteArray("{}"));
}

TEST(Files, FailedWriteKeepsWhatWasThereAndLeavesNoTemporaryFile)
{
    // A folder standing where the file should go: the final rename fails.
    const QString folder = QDir::homePath() + "/w";
    QDir().mkpath(folder + "/f.txt/inner");
    QString error;
    EXPECT_FALSE(Files::writeAtomic(folder + "/f.txt", "new", Files::Public, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + "/f.txt/inner").isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // A file standing where a folder should be.
    ASSERT_TRUE(Files::writeAtomic(folder + "/plain", "x"));
    EXPECT_FALSE(Files::writeAtomic(folder + "/plain/child.txt", "y"));
    EXPECT_EQ(Files::read(folder + "/plain"), QByteArray("x"));
}

TEST(Files, ReplacesWholeFileAndLeavesNoTemporaryFile)
{
    const QString path = QDir::homePath() + "/x.txt";
    ASSERT_TRUE(Files::writeAtomic(path, QByteArray(10000, 'a')));
    ASSERT_TRUE(Files::writeAtomic(path, "short"));
    EXPECT_EQ(Files::read(path), QByteArray("short"));
    EXPECT_EQ(QDir(QDir::homePath()).entryList({"*.tmp-*", ".x.txt*"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST(Files, ReadWordTrimsAndMissingGivesNothing)
{
    const QString path = QDir::homePath() + "/status";
    Files::writeAtomic(path, " done\n");
    EXPECT_EQ(Files::readWord(path), QString("done"));
    EXPECT_FALSE(Files::readWord(path + "-missing").has_value());
}

TEST(Files, ChildPathStaysInsideItsFolder)
{
    const QString folder = QDir::homePath() + "/agents";
    struct Case { QString name; bool ok; } cases[] = {
        {"news", true}, {"a/b", true}, {"../escape", false}, {"..", false}, {"", false},
        {".", false}, {"a/../../x", false}, {"/etc/passwd", false}, {"a/../b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Files::childPath(folder, c.name).has_value(), c.ok) << c.name.toStdString();
}
