#include "platform/UserAccount.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(UserAccount, FullNameIsTheFirstFieldOfTheAccountsGecos)
{
    // The passwd entry as the system's own tool prints it: name:pw:uid:gid:gecos:home:shell.
    QProcess getent;
    getent.start("getent", {"passwd", QString::number(getuid())});
    ASSERT_TRUE(getent.waitForFinished(10000));
    const QStringList fields = QString::fromUtf8(getent.readAllStandardOutput()).trimmed().split(':');
    ASSERT_GE(fields.size(), 7);
    EXPECT_EQ(UserAccount::shared().fullName(), fields.at(4).section(',', 0, 0));
}
