/*
 * Moves files, folders and links into the shared trash and checks on disk what each move leaves
 * behind: the item under files/ and its description under info/ with .trashinfo added to the same
 * name. Sources are built below TestHome::path(), and homeTrash() gives the place where results
 * are looked for while XDG_DATA_HOME names no other. The exact names and counts hold only if the
 * home starts without a trash, because a taken name makes the trash choose another.
 */
#include "platform/Trash.h"
#include "base/Files.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Right only while XDG_DATA_HOME is unset, when the XDG fallback ~/.local/share applies.
QString homeTrash()
{
    return TestHome::path() + QStringLiteral("/.local/share/Trash");
}

}  // namespace

TEST(Trash, MovesAFileIntoTheHomeTrashWithItsInfo)
{
    // A fixed clock makes the deletion date predictable, so the whole info file can be compared
    // byte for byte.
    FakeClock clock(QDateTime(QDate(2025, 4, 3), QTime(14, 5, 6)));
    // A fresh home: the folder the trash goes in is made too.
    ASSERT_FALSE(QFileInfo::exists(TestHome::path() + QStringLiteral("/.local/share")));
    const QString folder = TestHome::path() + QStringLiteral("/my data");
    // The space and the percent sign both need escaping in the info file's Path line, where the
    // name becomes ann%201%25.json. The names under files/ and info/ keep the characters as they
    // are.
    const QString path = folder + QStringLiteral("/ann 1%.json");
    ASSERT_TRUE(Files::writeAtomic(path, "{}"));
    QString error;
    ASSERT_TRUE(Trash::shared().moveToTrash(path, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(Files::read(homeTrash() + QStringLiteral("/files/ann 1%.json")).value_or("(none)"), "{}");
    const QByteArray info = Files::read(homeTrash() + QStringLiteral("/info/ann 1%.json.trashinfo")).value_or("");
    EXPECT_EQ(info, "[Trash Info]\nPath=" + QFile::encodeName(TestHome::path()).replace(" ", "%20")
                        + "/my%20data/ann%201%25.json\nDeletionDate=2025-04-03T14:05:06\n");
    EXPECT_EQ(QFileInfo(homeTrash()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(Trash, ASecondItemOfTheSameNameGetsItsOwnName)
{
    const QString a = TestHome::path() + QStringLiteral("/a/note.tar.gz");
    const QString b = TestHome::path() + QStringLiteral("/b/note.tar.gz");
    const QString c = TestHome::path() + QStringLiteral("/c/note.tar.gz");
    // Each file holds its own path, so the contents tell which source ended up where, whatever
    // name the trash gave it.
    for (const QString& p : {a, b, c}) ASSERT_TRUE(Files::writeAtomic(p, p.toUtf8()));
    for (const QString& p : {a, b, c}) ASSERT_TRUE(Trash::shared().moveToTrash(p));
    EXPECT_EQ(Files::read(homeTrash() + "/files/note.tar.gz").value_or(""), a.toUtf8());
    // Each under a name of its own, beside its own info file; none overwritten.
    const QStringList names = QDir(homeTrash() + "/files").entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 3);
    QList<QByteArray> contents;
    for (const QString& name : names) {
        EXPECT_TRUE(name.startsWith("note")) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(homeTrash() + "/info/" + name + ".trashinfo")) << name.toStdString();
        contents << Files::read(homeTrash() + "/files/" + name).value_or("");
    }
    // The order of the chosen names need not follow the order of the moves. Sorting gives a, b, c,
    // as the paths first differ in the folder letter.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QList<QByteArray>{a.toUtf8(), b.toUtf8(), c.toUtf8()}));
    EXPECT_EQ(QDir(homeTrash() + "/info").entryList(QDir::Files).size(), 3);
}

TEST(Trash, MovesAFolderWhole)
{
    const QString folder = TestHome::path() + QStringLiteral("/runs/20250101-000000");
    ASSERT_TRUE(Files::writeAtomic(folder + "/input.md", "hello"));
    ASSERT_TRUE(Trash::shared().moveToTrash(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(Files::read(homeTrash() + "/files/20250101-000000/input.md").value_or(""), "hello");
}

TEST(Trash, HonoursTheDataHomeAndReportsWhatItCannotDo)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString path = TestHome::path() + QStringLiteral("/x.txt");
    ASSERT_TRUE(Files::writeAtomic(path, "x"));
    ASSERT_TRUE(Trash::shared().moveToTrash(path));
    EXPECT_TRUE(QFileInfo::exists(data.path() + "/Trash/files/x.txt"));
    // Without this the check for a leftover info file in homeTrash() would look in a trash that
    // was not in use, and pass without proving anything.
    qunsetenv("XDG_DATA_HOME");

    QString error;
    EXPECT_FALSE(Trash::shared().moveToTrash(TestHome::path() + "/missing", &error));
    EXPECT_FALSE(error.isEmpty());
    // Nothing was reserved for it.
    EXPECT_FALSE(QFileInfo::exists(homeTrash() + "/info/missing.trashinfo"));
}

TEST(Trash, LinksMoveThemselvesAndWhatIsInATrashStays)
{
    const QString target = TestHome::path() + QStringLiteral("/target");
    ASSERT_TRUE(Files::writeAtomic(target + "/kept.txt", "kept"));
    const QString link = TestHome::path() + QStringLiteral("/link");
    const QString dangling = TestHome::path() + QStringLiteral("/dangling");
    // The first argument is what the link points to, the second is where the link is made.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::symlink("/nowhere/at/all", QFile::encodeName(dangling).constData()), 0);

    ASSERT_TRUE(Trash::shared().moveToTrash(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(homeTrash() + "/files/link").isSymLink());
    EXPECT_EQ(Files::read(target + "/kept.txt").value_or(""), "kept");  // the target stays

    // A link to nothing holds nothing to put back: it goes.
    QString error;
    EXPECT_TRUE(Trash::shared().moveToTrash(dangling, &error)) << error.toStdString();
    // exists() follows links and is false for a dangling one even while it is still there, so the
    // link itself is asked about.
    EXPECT_FALSE(QFileInfo(dangling).isSymLink());

    // Something already in the trash stays where it is, and says so.
    EXPECT_FALSE(Trash::shared().moveToTrash(homeTrash() + "/files/link", &error));
    EXPECT_EQ(error, homeTrash() + "/files/link: already in the trash");
    EXPECT_TRUE(QFileInfo(homeTrash() + "/files/link").isSymLink());
    EXPECT_FALSE(Trash::shared().moveToTrash("/", &error));
    EXPECT_EQ(error, "/: the root folder cannot be trashed");
}
