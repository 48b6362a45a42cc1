/*
 * Placeholder entry points that log a line, and a scene row without a build function, which makes
 * Rendering::write log the scene's title and draw nothing.
 */
#include "shell/NotBuilt.h"

#include "base/Log.h"


namespace NotBuilt {
namespace {
void notBuilt(const QString& what)
{
    Log::line(what + QStringLiteral(": not built in"));
}
}  // namespace

void startICloudPair() { notBuilt(QStringLiteral("icloud pairing")); }

void openPairing() { notBuilt(QStringLiteral("pairing window")); }



QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("pair"), M::exact, {520, 600}, 2, {}},                   // phone pairing with a fresh code
    };
}

}  // namespace NotBuilt
