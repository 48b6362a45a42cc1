/*
 * Points the process's environment at a throwaway folder tree and gives tests access to its paths
 * and log. enterFresh() builds the tree and sets the variables, which the path functions and
 * pastFirstRun() then rely on; leave() deletes it. Values computed before a change of home are
 * dropped separately, by resetProcessState().
 */
#include "TestHome.h"

#include "platform/AppInfo.h"
#include "platform/Instances.h"
#include "app/Policy.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Files.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

namespace TestHome {
namespace {
// Holds the one current home; replacing or resetting the pointer deletes that folder and its
// contents.
std::unique_ptr<QTemporaryDir>& dir()
{
    static std::unique_ptr<QTemporaryDir> d;
    return d;
}
}  // namespace

void enterFresh()
{
    // The temporary folder as the test program found it: TMPDIR is moved into each
    // home below, and a new home must not be made inside the one it replaces.
    static const QString base = QDir::tempPath();
    // The new folder is created before the assignment deletes the previous one, so the two never
    // share a path.
    dir() = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vesk-test-XXXXXX"));
    const QString home = dir()->path() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("VESK_LOG", QFile::encodeName(home + QStringLiteral("/vesk-test.log")));
    qputenv("VESK_ROOT", QFile::encodeName(dir()->path() + QStringLiteral("/engine")));
    // XDG_RUNTIME_DIR is cleared here with the rest, then set again below to a folder inside the
    // new home.
    for (const char* name : {"VESK_FLAVOR", "VESK_DATA", "VESK_CLAUDE", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
        qunsetenv(name);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir()->path() + QStringLiteral("/run")));
    QDir().mkpath(dir()->path() + QStringLiteral("/run"));
    // Owner-only access, as the XDG rules ask of a runtime folder; Qt warns about other
    // permissions.
    QFile::setPermissions(dir()->path() + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Files the program puts in the temporary folder under fixed names stay this test's.
    QDir().mkpath(dir()->path() + QStringLiteral("/tmp"));
    qputenv("TMPDIR", QFile::encodeName(dir()->path() + QStringLiteral("/tmp")));
    Policy::setSystemPathForTesting(dir()->path() + QStringLiteral("/system/policy.json"));
}

void leave()
{
    // The variables keep naming the deleted folder until enterFresh() runs again.
    dir().reset();
}

QString path()
{
    return QDir::homePath();
}

QString dataFolder()
{
    return Flavor::data();
}

QString logPath()
{
    return qEnvironmentVariable("VESK_LOG");
}

QString readLog()
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void resetProcessState()
{
    Flavor::resetForTesting();
    Log::resetForTesting();
    Owner::current().clear();
    Instances::clearCache();
    AppInfo::setForTesting(std::nullopt);
}

void pastFirstRun()
{
    const QString bin = path() + QStringLiteral("/.local/bin");
    QDir().mkpath(bin);
    // Prints the same signed-in answer whatever its arguments; mode 0755 lets it be run as a
    // program.
    Files::writeAtomic(bin + QStringLiteral("/claude"),
                       "#!/bin/sh\necho '{\"loggedIn\":true,\"authMethod\":\"claude.ai\",\"subscriptionType\":\"pro\"}'\n", 0755);
    Files::writeAtomic(bin + QStringLiteral("/uv"), "#!/bin/sh\nexit 0\n", 0755);
    Defaults::shared().setBool(QStringLiteral("mirel.offered"), true);
}

}  // namespace TestHome
