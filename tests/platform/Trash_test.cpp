#include "platform/Trash.h"
#include "base/Files.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString homeTrash()
{
    return TestHome::path() + QStringLiteral("/.local/share/Trash");
}

}  // namespace

TEST(Trash, MovesAFileIntoTheHomeTrashWithItsInfo)
{
    FakeClock clock(QDateTime(QDate(2025, 4, 3), QTime(14, 5, 6)));
    const QString folder = TestHome::path() + QStringLiteral("/my data");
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
    for (const QString& p : {a, b, c}) ASSERT_TRUE(Files::writeAtomic(p, p.toUtf8()));
    for (const QString& p : {a, b, c}) ASSERT_TRUE(Trash::shared().moveToTrash(p));
    EXPECT_EQ(Files::read(homeTrash() + "/files/note.tar.gz").value_or(""), a.toUtf8());
    EXPECT_EQ(Files::read(homeTrash() + "/files/note 2.tar.gz").value_or(""), b.toUtf8());
    EXPECT_EQ(Files::read(homeTrash() + "/files/note 3.tar.gz").value_or(""), c.toUtf8());
    for (const char* name : {"note.tar.gz", "note 2.tar.gz", "note 3.tar.gz"})
        EXPECT_TRUE(QFileInfo::exists(homeTrash() + "/info/" + name + ".trashinfo")) << name;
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
    qunsetenv("XDG_DATA_HOME");

    QString error;
    EXPECT_FALSE(Trash::shared().moveToTrash(TestHome::path() + "/missing", &error));
    EXPECT_FALSE(error.isEmpty());
    // Nothing was reserved for it.
    EXPECT_FALSE(QFileInfo::exists(homeTrash() + "/info/missing.trashinfo"));
}
