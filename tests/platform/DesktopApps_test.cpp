// Desktop entries: found in the XDG application folders, the user's first, and
// started detached from their Exec line.
#include "base/Files.h"
#include "platform/DesktopApps.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

TEST(DesktopApps, ExecLinesBecomeAProgramAndItsArguments)
{
    // Each row gives a whole file's text and the words expected from it. Field codes such as %U
    // and %f drop out. The third row takes two unescapings: inside its quotes the file holds \\",
    // which becomes \" and then a plain ", while %% becomes %. A missing Exec gives an empty list.
    const struct {
        const char* file;
        QStringList words;
    } table[] = {
        {"[Desktop Entry]\nExec=ambrevive %U\n", {"ambrevive"}},
        {"[Desktop Entry]\nExec=\"/opt/My App/run\" --flag \"two words\" %f\n", {"/opt/My App/run", "--flag", "two words"}},
        {"[Desktop Entry]\nExec=sh -c \"echo \\\\\"hi\\\\\" > 100%%\"\n", {"sh", "-c", "echo \"hi\" > 100%"}},
        {"[Other]\nExec=wrong\n[Desktop Entry]\nName=X\nExec = right\n[Desktop Action new]\nExec=action\n", {"right"}},
        {"[Desktop Entry]\nName=No exec\n", {}},
    };
    for (const auto& row : table) EXPECT_EQ(DesktopApps::command(row.file), row.words) << row.file;
}

TEST(DesktopApps, TheUsersOwnFolderComesFirst)
{
    const QString home = TestHome::path();
    // The middle entry is no absolute path, so it yields no folder; the other two keep their
    // order.
    qputenv("XDG_DATA_DIRS", (home + "/sys1:relative:" + home + "/sys2").toUtf8());
    EXPECT_EQ(DesktopApps::folders(),
              QStringList({home + "/.local/share/applications", home + "/sys1/applications", home + "/sys2/applications"}));
    // The last folder alone has the entry at first, so the search must pass over the others; the
    // user's copy, written next, then hides it.
    ASSERT_TRUE(Files::writeAtomic(home + "/sys2/applications/x.desktop", "[Desktop Entry]\n"));
    EXPECT_EQ(DesktopApps::find("x.desktop"), home + "/sys2/applications/x.desktop");
    ASSERT_TRUE(Files::writeAtomic(home + "/.local/share/applications/x.desktop", "[Desktop Entry]\n"));
    EXPECT_EQ(DesktopApps::find("x.desktop"), home + "/.local/share/applications/x.desktop");
    // A name that climbs out of a folder gives the same empty string as one that is not there.
    EXPECT_EQ(DesktopApps::find("../x.desktop"), QString());
    EXPECT_EQ(DesktopApps::find("missing.desktop"), QString());
}

TEST(DesktopApps, LaunchingStartsTheProgramDetached)
{
    const QString marker = TestHome::path() + "/started";
    const QString entry = TestHome::path() + "/.local/share/applications/t.desktop";
    ASSERT_TRUE(Files::writeAtomic(entry, ("[Desktop Entry]\nExec=touch \"" + marker + "\"\n").toUtf8()));
    EXPECT_TRUE(DesktopApps::shared().launch(entry));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 10000));
    EXPECT_FALSE(DesktopApps::shared().launch(TestHome::path() + "/none.desktop"));
    // The same file now names a program that cannot start, so a result remembered from the first
    // launch would fail here.
    ASSERT_TRUE(Files::writeAtomic(entry, "[Desktop Entry]\nExec=/no/such/program\n"));
    EXPECT_FALSE(DesktopApps::shared().launch(entry));
}
