#include "setup/Setup.h"

#include "base/Files.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(Setup, FoundOnlyAnExecutableFileInAFolderOfThePath)
{
    const QString a = TestHome::path() + "/a", b = TestHome::path() + "/b";
    QDir().mkpath(a);
    QDir().mkpath(b + "/uvdir");
    Files::writeAtomic(a + "/uv", "#!/bin/sh\n");  // not executable
    Files::writeAtomic(b + "/claude", "#!/bin/sh\n");
    QFile::setPermissions(b + "/claude", QFile::ReadOwner | QFile::ExeOwner);
    const QString path = a + ":" + b;
    struct Case {
        const char* name;
        bool found;
    } cases[] = {{"uv", false}, {"claude", true}, {"uvdir", false}, {"", false}, {"../b/claude", false}, {"nothing", false}};
    for (const Case& c : cases) EXPECT_EQ(Setup::found(c.name, path), c.found) << c.name;
    QFile::setPermissions(a + "/uv", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(Setup::found("uv", path));
    EXPECT_FALSE(Setup::found("uv", b));
    // The children's PATH begins with the home's own programs.
    QDir().mkpath(TestHome::path() + "/.local/bin");
    QFile::copy(a + "/uv", TestHome::path() + "/.local/bin/vesk-probe-uv");
    EXPECT_TRUE(Setup::found("vesk-probe-uv"));
}
