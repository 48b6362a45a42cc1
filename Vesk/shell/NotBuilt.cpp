#include "shell/NotBuilt.h"

#include "base/Log.h"
#include "claudeapp/ClaudeAppSettings.h"
#include "platform/Defaults.h"
#include "platform/ModifierFlags.h"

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

void createExpander() { notBuilt(QStringLiteral("lens expander")); }
void createOverlay() { notBuilt(QStringLiteral("dock")); }
void createHighlighter() { notBuilt(QStringLiteral("highlighter")); }
void createStatusServer() { notBuilt(QStringLiteral("status server")); }

void startRelay() { notBuilt(QStringLiteral("relay")); }
void startICloudPair() { notBuilt(QStringLiteral("icloud pairing")); }

void openDock() { notBuilt(QStringLiteral("dock open")); }
void toggleDock() { notBuilt(QStringLiteral("dock toggle")); }
void openLenses() { notBuilt(QStringLiteral("lens window")); }
void openPairing() { notBuilt(QStringLiteral("pairing window")); }

std::optional<QImage> fleetPicture(const QString&)
{
    notBuilt(QStringLiteral("fleet pane"));
    return std::nullopt;
}

bool overlayVisible() { notBuiltOnce(QStringLiteral("overlay")); return false; }
void setOverlayVisible(bool) { notBuilt(QStringLiteral("overlay")); }
bool expanderTrusted() { notBuiltOnce(QStringLiteral("lens expander")); return false; }
void setExpanderTrusted(bool) { notBuilt(QStringLiteral("lens expander")); }
bool expanderEnabled() { notBuiltOnce(QStringLiteral("lens expander")); return false; }
void setExpanderEnabled(bool) { notBuilt(QStringLiteral("lens expander")); }
QList<Lens> activeLenses() { notBuiltOnce(QStringLiteral("lens store")); return {}; }
bool canCapture() { notBuiltOnce(QStringLiteral("screenshot keys")); return false; }
void setCanCapture(bool) { notBuilt(QStringLiteral("screenshot keys")); }
bool screenshotKeysOn() { notBuiltOnce(QStringLiteral("screenshot keys")); return false; }
void setScreenshotKeysOn(bool) { notBuilt(QStringLiteral("screenshot keys")); }
bool askAfterCapture() { notBuiltOnce(QStringLiteral("screenshot keys")); return false; }
void setAskAfterCapture(bool) { notBuilt(QStringLiteral("screenshot keys")); }
QString captureMode() { notBuiltOnce(QStringLiteral("screenshot keys")); return QStringLiteral("area"); }
void setCaptureMode(const QString&) { notBuilt(QStringLiteral("screenshot keys")); }
QString keysLabel()
{
    notBuiltOnce(QStringLiteral("screenshot keys"));
    return ModifierFlags::label(quint64(Defaults::shared().get(ClaudeAppSettings::highlightKeys)));
}
bool monitorsInstalled() { notBuiltOnce(QStringLiteral("screenshot keys")); return false; }
std::optional<QDateTime> keysSeenAt() { notBuiltOnce(QStringLiteral("screenshot keys")); return std::nullopt; }
void installKeyMonitors() { notBuilt(QStringLiteral("screenshot keys")); }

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
