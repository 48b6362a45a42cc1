#include "base/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
int modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mode & 07777;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

ino_t inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(native(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool isLink(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

enum class Answer { missing, unreadable, value };

template <typename T>
Answer answerOf(const Files::Read<T>& read)
{
    if (read.isMissing()) return Answer::missing;
    if (read.isUnreadable()) return Answer::unreadable;
    return Answer::value;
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

TEST(Files, ReadAnswersMissingUnreadableOrTheBytes)
{
    const QString home = QDir::homePath();
    ASSERT_TRUE(Files::writeAtomic(home + "/file", "bytes"));
    ASSERT_TRUE(Files::writeAtomic(home + "/empty", ""));
    ASSERT_EQ(::mkfifo(native(home + "/pipe").constData(), 0600), 0);
    QDir().mkpath(home + "/folder");
    ASSERT_EQ(::symlink("file", native(home + "/link").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", native(home + "/dangling").constData()), 0);

    struct Case { const char* name; Answer answer; QByteArray bytes; } cases[] = {
        {"file", Answer::value, "bytes"},
        {"empty", Answer::value, ""},  // empty is empty, not unreadable
        {"link", Answer::value, "bytes"},
        {"absent", Answer::missing, ""},
        {"dangling", Answer::missing, ""},
        {"absent-folder/file", Answer::missing, ""},
        {"file/child", Answer::missing, ""},  // a file where a folder should be
        {"pipe", Answer::unreadable, ""},     // never blocks, though no one writes
        {"folder", Answer::unreadable, ""},
    };
    for (const auto& c : cases) {
        const auto read = Files::contents(home + "/" + c.name);
        EXPECT_EQ(answerOf(read), c.answer) << c.name;
        EXPECT_EQ(read.value(), c.bytes) << c.name;
        EXPECT_EQ(read.reason().isEmpty(), c.answer != Answer::unreadable) << c.name;
        EXPECT_EQ(Files::read(home + "/" + c.name), read.optional()) << c.name;
    }
    EXPECT_EQ(Files::contents(home + "/pipe").reason(), "not a regular file");
}

TEST(Files, PartReadsFromAnOffsetOrTheEnd)
{
    const QString path = QDir::homePath() + "/digits";
    ASSERT_TRUE(Files::writeAtomic(path, "0123456789"));
    struct Case { qint64 offset, max; QByteArray bytes; qint64 start; } cases[] = {
        {0, 4, "0123", 0},
        {3, 4, "3456", 3},
        {8, 100, "89", 8},
        {10, 4, "", 10},
        {20, 4, "", 20},
        {-3, 3, "789", 7},
        {-3, 2, "78", 7},
        {-100, 100, "0123456789", 0},
        {-10, 10, "0123456789", 0},
        {0, 0, "", 0},
    };
    for (const auto& c : cases) {
        const auto part = Files::part(path, c.offset, c.max);
        ASSERT_TRUE(part) << c.offset << " " << c.max;
        EXPECT_EQ(part->bytes, c.bytes) << c.offset << " " << c.max;
        EXPECT_EQ(part->offset, c.start) << c.offset << " " << c.max;
        EXPECT_EQ(part->fileSize, 10);
        EXPECT_EQ(part->reachesStart(), c.start == 0);
    }
    ASSERT_EQ(::mkfifo(native(path + ".pipe").constData(), 0600), 0);
    EXPECT_TRUE(Files::part(path + ".pipe", -10, 10).isUnreadable());
    EXPECT_TRUE(Files::part(path + ".absent", 0, 10).isMissing());
}

TEST(Files, WriteAtomicMakesTheFoldersOfAPrivateFilePrivate)
{
    const mode_t old = ::umask(0022);
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/kept");
    ::chmod(native(home + "/kept").constData(), 0755);
    ASSERT_TRUE(Files::writeAtomic(home + "/kept/new/deeper/secret", "s", Files::Private));
    ASSERT_TRUE(Files::writeAtomic(home + "/open/deeper/notes", "n", Files::Public));
    ::umask(old);
    EXPECT_EQ(modeOf(home + "/kept"), 0755);  // a folder that was there keeps its mode
    EXPECT_EQ(modeOf(home + "/kept/new"), 0700);
    EXPECT_EQ(modeOf(home + "/kept/new/deeper"), 0700);
    EXPECT_EQ(modeOf(home + "/kept/new/deeper/secret"), 0600);
    EXPECT_EQ(modeOf(home + "/open"), 0755);
    EXPECT_EQ(modeOf(home + "/open/deeper"), 0755);
}

TEST(Files, WriteAtomicGoesThroughSymbolicLinks)
{
    const QString home = QDir::homePath();
    ASSERT_TRUE(Files::writeAtomic(home + "/dotfiles/settings.json", "old"));
    QDir().mkpath(home + "/config");
    // A relative link, a link to a link, and a link whose target is not there yet.
    ASSERT_EQ(::symlink("../dotfiles/settings.json", native(home + "/config/direct").constData()), 0);
    ASSERT_EQ(::symlink(native(home + "/config/direct").constData(), native(home + "/config/chained").constData()), 0);
    ASSERT_EQ(::symlink("../dotfiles/later.json", native(home + "/config/dangling").constData()), 0);

    for (const char* name : {"direct", "chained"}) {
        const ino_t before = inodeOf(home + "/dotfiles/settings.json");
        const QByteArray bytes = QByteArray("through ") + name;
        ASSERT_TRUE(Files::writeAtomic(home + "/config/" + name, bytes, Files::Private)) << name;
        EXPECT_TRUE(isLink(home + "/config/" + name)) << name;
        EXPECT_EQ(Files::read(home + "/dotfiles/settings.json"), bytes) << name;
        // Replaced by a rename, not written in place.
        EXPECT_NE(inodeOf(home + "/dotfiles/settings.json"), before) << name;
        EXPECT_EQ(modeOf(home + "/dotfiles/settings.json"), 0600) << name;
    }
    ASSERT_TRUE(Files::writeAtomic(home + "/config/dangling", "first"));
    EXPECT_TRUE(isLink(home + "/config/dangling"));
    EXPECT_EQ(Files::read(home + "/dotfiles/later.json"), QByteArray("first"));
    EXPECT_TRUE(isLink(home + "/config/chained"));
    EXPECT_EQ(QDir(home + "/config").entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    EXPECT_EQ(QDir(home + "/dotfiles").entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A loop of links is refused and left as it was.
    ASSERT_EQ(::symlink("loop-b", native(home + "/config/loop-a").constData()), 0);
    ASSERT_EQ(::symlink("loop-a", native(home + "/config/loop-b").constData()), 0);
    QString error;
    EXPECT_FALSE(Files::writeAtomic(home + "/config/loop-a", "x", Files::Public, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(isLink(home + "/config/loop-a"));
}

TEST(Files, WriteAllGoesOnPastShortWritesAndReportsErrors)
{
    // More than a pipe holds at once: the writes come back short until the reader drains it.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const QByteArray bytes(1 << 20, 'z');
    QByteArray received;
    std::thread reader([&] {
        char buffer[8192];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, n);
    });
    EXPECT_TRUE(Files::writeAll(fds[1], bytes));
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(received, bytes);

    const int readOnly = ::open(native(QDir::homePath()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(readOnly, 0);
    errno = 0;
    EXPECT_FALSE(Files::writeAll(readOnly, "x"));
    EXPECT_NE(errno, 0);
    ::close(readOnly);
}
