/*
 * Exercises file writes, reads and path checks against the real file system, in names built under
 * QDir::homePath(). Several cases create pipes and links with calls that fail when the name is
 * taken, so they need a home where those names do not exist yet. A typical case writes through
 * Files, then looks at the result from the side with stat, lstat or a folder listing, so that a
 * wrong mode, a replaced link or a leftover temporary file shows even when the write itself
 * reports success. The umask and the folder sync observer are state of the whole process, and the
 * cases that change them put them back.
 */
#include "base/Files.h"
#include "base/FilesGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace {
// Follows links, so for a link this is the mode of its target. The mask drops the file type and
// keeps the permission bits with setuid, setgid and sticky; the -1 of a failed stat can equal no
// masked mode, so a file that is not there fails a comparison.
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

// Uses lstat, which looks at the link itself: a link with a missing target still counts, and a
// regular file put in a link's place does not.
bool isLink(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

enum class Answer { missing, unreadable, value };

// Folds the two state queries into one value that a case table can hold and compare; whatever is
// neither missing nor unreadable counts as a value, an empty file included.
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
    // This umask would cut a plainly created 0644 file down to 0600 (0644 & ~0077), so the 0644
    // expected below shows that the mode is set apart from the umask. It holds for the whole
    // process, hence the restore.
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
    // With something inside it, f.txt is a folder that a rename cannot replace by a file, and the
    // inner folder shows afterwards that nothing was cleared away.
    QDir().mkpath(folder + "/f.txt/inner");
    QString error;
    EXPECT_FALSE(Files::writeAtomic(folder + "/f.txt", "new", Files::Public, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + "/f.txt/inner").isDir());
    // Counts files only, so the folder f.txt does not add to it; a temporary file, whose name
    // begins with a dot, is listed only because of QDir::Hidden.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // A file standing where a folder should be.
    ASSERT_TRUE(Files::writeAtomic(folder + "/plain", "x"));
    EXPECT_FALSE(Files::writeAtomic(folder + "/plain/child.txt", "y"));
    EXPECT_EQ(Files::read(folder + "/plain"), QByteArray("x"));
}

TEST(Files, ReplacesWholeFileAndLeavesNoTemporaryFile)
{
    const QString path = QDir::homePath() + "/x.txt";
    // The long content comes first: writing the 5 bytes of "short" over it in place without
    // truncation would leave 9995 old bytes behind.
    ASSERT_TRUE(Files::writeAtomic(path, QByteArray(10000, 'a')));
    ASSERT_TRUE(Files::writeAtomic(path, "short"));
    EXPECT_EQ(Files::read(path), QByteArray("short"));
    EXPECT_EQ(QDir(QDir::homePath()).entryList({"*.tmp-*", ".x.txt*"}, QDir::Files | QDir::Hidden).size(), 0);
}

// A name is judged by where it ends up, not by whether it holds "..": "a/../b" comes to b inside
// the folder, while "a/../../x" comes to ../x outside it. The empty name and "." mean the folder
// itself, which is no child. The folder is not created here.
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
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here, so a plain blocking open would hang the test.
    ASSERT_EQ(::mkfifo(native(home + "/pipe").constData(), 0600), 0);
    QDir().mkpath(home + "/folder");
    // A relative target is resolved from the folder the link stands in, so this leads to home +
    // "/file" whatever the working directory.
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
        // Missing and unreadable both give empty bytes here, just as an empty file does, so
        // value() alone cannot tell them apart. The reason is filled for unreadable only; a
        // missing file has none.
        EXPECT_EQ(read.value(), c.bytes) << c.name;
        EXPECT_EQ(read.reason().isEmpty(), c.answer != Answer::unreadable) << c.name;
        EXPECT_EQ(Files::read(home + "/" + c.name), read.optional()) << c.name;
    }
    EXPECT_EQ(Files::contents(home + "/pipe").reason(), "not a regular file");
}

// A negative offset counts back from the end: with 10 bytes, -3 starts at 7, and a maximum of 2
// then gives "78". Going back past the start is clamped, so -100 starts at 0. An offset past the
// end is not clamped: 20 stays 20 and yields no bytes.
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
        // Zero bytes are still an answer, as for offset 10 or a maximum of 0; a failed read would
        // stop the test here before part is dereferenced.
        ASSERT_TRUE(part) << c.offset << " " << c.max;
        EXPECT_EQ(part->bytes, c.bytes) << c.offset << " " << c.max;
        EXPECT_EQ(part->offset, c.start) << c.offset << " " << c.max;
        EXPECT_EQ(part->fileSize, 10);
        // Depends on where the part starts, not on what it holds: offset 0 with a maximum of 0
        // reaches the start with no bytes at all.
        EXPECT_EQ(part->reachesStart(), c.start == 0);
    }
    ASSERT_EQ(::mkfifo(native(path + ".pipe").constData(), 0600), 0);
    EXPECT_TRUE(Files::part(path + ".pipe", -10, 10).isUnreadable());
    EXPECT_TRUE(Files::part(path + ".absent", 0, 10).isMissing());
}

TEST(Files, WriteAtomicMakesTheFoldersOfAPrivateFilePrivate)
{
    // Under this umask a folder made with the usual 0777 comes out as 0755, so the 0700 expected
    // below has to be asked for explicitly.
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
    // Folders we make are ours alone whatever the file holds.
    EXPECT_EQ(modeOf(home + "/open"), 0700);
    EXPECT_EQ(modeOf(home + "/open/deeper"), 0700);
    EXPECT_EQ(modeOf(home + "/open/deeper/notes"), 0644);
}

// On a rewrite the owner's bits come from the mode asked for, while group and others keep only
// what both the old and the asked mode allow. For "script", 0644 rewritten as 0755 gives 7 to the
// owner and 4 & 5 = 4 to each of the others: 0744. For "narrowed-by-user", 0600 leaves nothing to
// grant, so asking for 0644 changes nothing.
TEST(Files, RewriteNeverWidensWhatAFileDeniesOthers)
{
    const QString home = QDir::homePath();
    struct Case { const char* name; int before; int asked; int after; } cases[] = {
        {"narrowed-by-user", 0600, Files::Public, 0600},  // a settings file the user closed
        {"group-only", 0640, Files::Public, 0640},
        {"once-public", 0644, Files::Private, 0600},      // our own file, now private
        {"script", 0644, 0755, 0744},                     // the owner's rights are as asked
    };
    for (const auto& c : cases) {
        const QString path = home + "/modes/" + c.name;
        ASSERT_TRUE(Files::writeAtomic(path, "old", c.before)) << c.name;
        // The expected result is worked out from this starting mode, so a wrong start ends the
        // test instead of blaming the rewrite.
        ASSERT_EQ(modeOf(path), c.before) << c.name;
        ASSERT_TRUE(Files::writeAtomic(path, "new", c.asked)) << c.name;
        EXPECT_EQ(modeOf(path), c.after) << c.name;
        EXPECT_EQ(Files::read(path), QByteArray("new")) << c.name;
    }
}

TEST(Files, WriteRemovesStaleTemporaryFilesOfCutShortWrites)
{
    const QString folder = QDir::homePath() + "/cut";
    // Makes the folder before the leftovers are placed in it, so that only the second write below
    // can meet them.
    ASSERT_TRUE(Files::writeAtomic(folder + "/mission.json", "{}"));
    auto place = [&](const QString& name, qint64 ageSeconds) {
        const QString path = folder + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // The first entry is the access time and the second the modification time; both are set
        // back by the given age so that the file looks that old without waiting.
        const timespec when[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, native(path).constData(), when, 0), 0);
    };
    // Removal needs both the hidden name pattern and enough age. The ages used, 5 seconds kept and
    // 120 removed, only bracket the limit and do not pin it down.
    place(".mission.json.tmp-0badf00d", 120);    // stale, ours: removed
    place(".people.json.tmp-12345678", 3600);    // another file's, stale: removed too
    place(".mission.json.tmp-deadbeef", 5);      // a write going on now: kept
    place(".mission.json.tmp-XYZ", 3600);        // not our pattern: kept
    place("notes.tmp-0badf00d", 3600);           // not hidden: kept
    ASSERT_TRUE(Files::writeAtomic(folder + "/mission.json", "{\"a\": 1}"));
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Sorts by character code, which puts "XYZ" before "deadbeef"; the order a folder listing
    // comes in may differ from that.
    left.sort();
    EXPECT_EQ(left, (QStringList{".mission.json.tmp-XYZ", ".mission.json.tmp-deadbeef", "mission.json", "notes.tmp-0badf00d"}));
}

// A new name lasts through a crash only once the folder holding it is synced. Making "one" changes
// home, making "two" changes one, and the file's rename changes two, which gives the three folders
// in that order.
TEST(Files, NewFoldersAreSyncedIntoTheirParents)
{
    QStringList synced;
    Files::setFolderSyncObserver([&](const QString& folder) { synced << folder; });
    const QString home = QDir::homePath();
    ASSERT_TRUE(Files::writeAtomic(home + "/one/two/file", "x"));
    // The observer holds a reference to the local list, so it has to be taken away before the list
    // goes, or a later write would call into a dead variable.
    Files::setFolderSyncObserver({});
    // Each new folder's entry in its parent, then the file's in its folder.
    EXPECT_EQ(synced, (QStringList{home, home + "/one", home + "/one/two"}));
}

// The root may itself be reached through a link, but below it no step may lead outside. Each path
// is put both to the check and to the write, and the two have to agree.
TEST(Files, WritesNamedFromOutsideStayInsideTheirFolder)
{
    const QString home = QDir::homePath();
    const QString runs = home + "/data/runs";
    QDir().mkpath(runs + "/ok");
    QDir().mkpath(home + "/elsewhere");
    // The data folder reached through a link the user made is followed.
    ASSERT_EQ(::symlink(native(home + "/data").constData(), native(home + "/linked-data").constData()), 0);
    ASSERT_EQ(::symlink("../elsewhere", native(runs + "/out").constData()), 0);
    ASSERT_EQ(::symlink(native(home + "/nowhere").constData(), native(runs + "/gone").constData()), 0);
    ASSERT_EQ(::symlink(native(home + "/elsewhere/x").constData(), native(runs + "/ok/to-file").constData()), 0);
    ASSERT_EQ(::symlink(native(home + "/new-place/f").constData(), native(runs + "/ok/dangling").constData()), 0);
    // Resolved from runs/ok, this leads back to runs/ok/dm: a link as such is no ground for
    // refusal, only where it ends.
    ASSERT_EQ(::symlink("../ok/dm", native(runs + "/ok/inner").constData()), 0);
    struct Case { QString root; QString path; bool ok; } cases[] = {
        {runs, runs + "/ok/dm", true},
        {runs, runs + "/ok/new/dm", true},
        {home + "/linked-data/runs", home + "/linked-data/runs/ok/to", true},
        {runs, runs + "/ok/inner", true},              // a link that stays inside
        {runs, runs + "/out/dm", false},               // a run folder that links out
        {runs, runs + "/gone/dm", false},              // a dangling folder link
        {runs, runs + "/gone/deeper/dm", false},
        {runs, runs + "/ok/to-file", false},           // a file that links out
        {runs, runs + "/ok/dangling", false},          // a dangling file link to a folder not there
        {runs, runs + "/../escape", false},
    };
    for (const auto& c : cases) {
        // Asked before the write, while folders such as ok/new do not exist yet, so the check has
        // to cope with a path whose last parts are still to be made.
        EXPECT_EQ(Files::resolvesInside(c.root, c.path), c.ok) << qPrintable(c.path);
        QString error;
        EXPECT_EQ(Files::writeInside(c.root, c.path, "seat\n", Files::Private, &error), c.ok) << qPrintable(c.path);
        EXPECT_EQ(error.isEmpty(), c.ok) << qPrintable(error);
    }
    EXPECT_EQ(Files::read(runs + "/ok/dm"), QByteArray("seat\n"));
    // A refusal has to come before anything is created: returning false after making a folder or
    // file at a link's target would pass the loop above and fail here.
    EXPECT_TRUE(QDir(home + "/elsewhere").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home + "/nowhere"));
    EXPECT_FALSE(QFileInfo::exists(home + "/new-place"));
    EXPECT_FALSE(QFileInfo::exists(home + "/data/escape"));
    EXPECT_FALSE(QFileInfo::exists(home + "/escape"));
}

// Writing to a link replaces the file at the end of the chain and leaves each link in place.
// Renaming over the link itself would turn it into a regular file and leave the real settings file
// with its old content.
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
        // The new file exists beside the old one until the rename, so the two cannot share an
        // inode number; an unchanged number afterwards would mean a write in place.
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
    // The three links and nothing else; in the target folder below, the two are settings.json and
    // later.json. A temporary file left on either side would raise its count.
    EXPECT_EQ(QDir(home + "/config").entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    EXPECT_EQ(QDir(home + "/dotfiles").entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A loop of links is refused and left as it was.
    ASSERT_EQ(::symlink("loop-b", native(home + "/config/loop-a").constData()), 0);
    // Each link names the other, so following them never reaches a file and the write has to give
    // up with an error instead of going round for ever.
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
    // The reader has to run beside the write: a megabyte does not fit into the pipe, and with
    // nobody draining it the write would block for good. Its loop ends when read returns 0, which
    // happens only after the write end is closed, so that close has to come before the join.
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

    // A folder can be opened for reading only, so writing to this descriptor is bound to fail.
    // Clearing errno first makes sure that the value checked afterwards is not left from an
    // earlier call.
    const int readOnly = ::open(native(QDir::homePath()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(readOnly, 0);
    errno = 0;
    EXPECT_FALSE(Files::writeAll(readOnly, "x"));
    EXPECT_NE(errno, 0);
    ::close(readOnly);
}
