#include "shell/NotBuilt.h"

#include "base/Log.h"

#include <QSet>

namespace NotBuilt {
namespace {
void notBuilt(const QString& what)
{
    Log::line(what + QStringLiteral(": not built in"));
}

// Readings happen every time a menu opens: the missing part is logged once.
void notBuiltOnce(const QString& what)
{
    static QSet<QString> told;
    if (told.contains(what)) return;
    told.insert(what);
    notBuilt(what);
}
}  // namespace

void createOverlay() { notBuilt(QStringLiteral("dock")); }
void createStatusServer() { notBuilt(QStringLiteral("status server")); }

void startRelay() { notBuilt(QStringLiteral("relay")); }
void startICloudPair() { notBuilt(QStringLiteral("icloud pairing")); }

void openDock() { notBuilt(QStringLiteral("dock open")); }
void toggleDock() { notBuilt(QStringLiteral("dock toggle")); }
void openPairing() { notBuilt(QStringLiteral("pairing window")); }

std::optional<QImage> fleetPicture(const QString&)
{
    notBuilt(QStringLiteral("fleet pane"));
    return std::nullopt;
}

bool overlayVisible() { notBuiltOnce(QStringLiteral("overlay")); return false; }
void setOverlayVisible(bool) { notBuilt(QStringLiteral("overlay")); }

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("pair"), M::exact, {520, 600}, 2, {}},                   // phone pairing with a fresh code
        {QStringLiteral("pin"), M::exact, {1260, 240}, 2, {}},                   // dock placement sketches
        {QStringLiteral("dock"), M::exact, {260, 900}, 2, {}},                   // the dock after a store refresh
        {QStringLiteral("dock-icon"), M::exact, {640, 190}, 2, {}},              // dock icon in its states
    };
}

}  // namespace NotBuilt
