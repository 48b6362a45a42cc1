/*
 * Pins down where the engine root and the engine's search path come from. A VESK_ROOT that is not
 * empty wins, then a VeskRootPath property that is text, and otherwise there is no root. The root
 * is looked up again on each call, whereas the search path keeps its first answer. The cases
 * change process-wide state, so they put it back when done.
 */
#include "agents/Vesk.h"
#include "platform/AppInfo.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
// Restores VESK_ROOT and the application properties after each case.
class VeskRoot : public ::testing::Test {
protected:
    // An unset variable and an empty one both read as an empty array, so whether it was set is
    // saved separately.
    void SetUp() override { m_saved = qgetenv("VESK_ROOT"); m_wasSet = qEnvironmentVariableIsSet("VESK_ROOT"); }
    void TearDown() override
    {
        if (m_wasSet) qputenv("VESK_ROOT", m_saved);
        else qunsetenv("VESK_ROOT");
        AppInfo::setForTesting(std::nullopt);
    }
    QByteArray m_saved;
    bool m_wasSet = false;
};

struct RootCase {
    const char* name;
    std::optional<QByteArray> env;  // VESK_ROOT, unset when absent
    QJsonObject properties;
    std::optional<QString> expected;
};
}  // namespace

TEST_F(VeskRoot, FollowsTheEnvironmentThenTheProperty)
{
    // "@bundle" stands for a "vesk" folder inside VeskResourcesPath: "/app/res" gives
    // "/app/res/vesk". Other paths come back as written, even with ".." or a trailing slash.
    const QList<RootCase> cases = {
        {"environment wins", QByteArray("/opt/engine"), {{"VeskRootPath", "/srv/other"}}, "/opt/engine"},
        {"environment alone", QByteArray("/opt/engine"), {}, "/opt/engine"},
        {"empty environment falls through", QByteArray(""), {{"VeskRootPath", "/srv/engine"}}, "/srv/engine"},
        {"unset environment falls through", std::nullopt, {{"VeskRootPath", "/srv/engine"}}, "/srv/engine"},
        {"path kept unchanged", std::nullopt, {{"VeskRootPath", "relative/../engine/"}}, "relative/../engine/"},
        {"bundle", std::nullopt, {{"VeskRootPath", "@bundle"}, {"VeskResourcesPath", "/app/share/vesk"}}, "/app/share/vesk/vesk"},
        {"empty environment and bundle", QByteArray(""), {{"VeskRootPath", "@bundle"}, {"VeskResourcesPath", "/app/res"}}, "/app/res/vesk"},
        {"property not text", std::nullopt, {{"VeskRootPath", 5}}, std::nullopt},
        {"neither", std::nullopt, {}, std::nullopt},
        {"empty environment, no property", QByteArray(""), {}, std::nullopt},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env) qputenv("VESK_ROOT", *c.env);
        else qunsetenv("VESK_ROOT");
        AppInfo::setForTesting(c.properties);
        EXPECT_EQ(Vesk::root(), c.expected);
    }
}

TEST_F(VeskRoot, IsReadAfreshEachTime)
{
    AppInfo::setForTesting(QJsonObject{});
    qputenv("VESK_ROOT", "/first");
    EXPECT_EQ(Vesk::root(), QStringLiteral("/first"));
    qputenv("VESK_ROOT", "/second");
    EXPECT_EQ(Vesk::root(), QStringLiteral("/second"));
}

TEST(VeskPath, IsHomeLocalBinThenTheSystemFoldersFixedOnFirstUse)
{
    // Taken before HOME changes, since QDir::homePath() follows that variable.
    const QString home = QDir::homePath();
    EXPECT_EQ(Vesk::path(), home + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"));
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "/elsewhere");
    // Still the old home, although HOME now says "/elsewhere".
    EXPECT_EQ(Vesk::path(), home + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"));
    qputenv("HOME", saved);
}
