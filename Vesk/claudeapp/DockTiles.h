#pragma once
#include "agents/StoreViews.h"
#include "app/Feature.h"
#include "app/Flavor.h"
#include "app/Palette.h"
#include "claudeapp/Highlighter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the dock's grid shows, as data: which rows, in which order, under which
// switches; the session buttons, the screenshot tile and its hint, the lens
// row and its menu, the unread list's lines. The widgets draw these.
namespace DockTiles {

// --- the grid ---------------------------------------------------------------------
enum class Row { header, unread, screenshot, sessions, lenses, section, guide, tools, voice, agents, board };
struct RowInputs {
    Flavor flavor = Flavor::tromble;
    int unreadRuns = 0;
    bool hasAgents = false;
    std::function<bool(Feature)> on;
};
QList<Row> rows(const RowInputs& in);
// Whether the edition shows unread results at all: tromble, or an edition whose set has chat.
bool showsUnread(Flavor flavor);
// The tab's help: with unread results (where the edition shows them) the summary follows.
QString tabHelp(Flavor flavor, const QString& appName, int unreadRuns, const QString& summary);

// --- session buttons ----------------------------------------------------------------
inline const QString idleNote = QStringLiteral("Nothing to do");
struct Session {
    QString icon;
    QString label;
    QString menu;  // the exact title of Claude's menu item
    QString keys;  // its shortcut, for the tooltip only
    std::optional<Palette::System> tint;
};
QList<Session> sessions();  // Search, New, Window
QString sessionTip(const Session& s);
// What a session button shows: a tinted tile while it has a tint and no note,
// else a plain symbol ("nosign" while the note shows); the note or the label under it.
struct SessionFace {
    QString symbol;
    bool tile = false;
    QString text;
};
SessionFace sessionFace(const Session& s, const std::optional<QString>& note);
QString newWindowWith(const QString& lens);  // "New window with <name>"

// --- wide and tool tiles -------------------------------------------------------------
struct Tile {
    QString icon;
    Palette::System tint;
    QString title;
    QString subtitle;  // wide tiles only
    QString help;
};
Tile guideTile(const QString& appName);
Tile boardTile(const std::optional<QString>& workspace);
enum class Tool { liveStatus, enhance };
QList<Tool> tools(const std::function<bool(Feature)>& on);
Tile tool(Tool which);

// --- the screenshot tile --------------------------------------------------------------
inline const QString screenshotTip = QStringLiteral("Screenshot into Claude. Change the mode in the tray menu");
struct ModeFace {
    QString text;
    QString symbol;
};
ModeFace screenshotMode(Highlighter::Mode mode);
// The missing permission, named; none while both are granted.
std::optional<QString> screenshotHint(bool screen, bool accessibility, bool sentToSettings, const QString& keysLabel);
QString hintTip(bool sentToSettings, const QString& appName);
enum class TileClick { askForScreen, nothing, capture, askAgain };
TileClick tileClick(bool screenGranted, int capturePanels, bool preflight);
enum class HintClick { reopen, fixAccessibility, fixScreen };
HintClick hintClick(bool sentToSettings, bool screenGranted);

// --- the lens row ------------------------------------------------------------------
// The symbol of each built-in lens; other lenses take the caller's.
struct LensIcon {
    QString lens;
    QString symbol;
};
const QList<LensIcon>& lensTable();
QString lensIcon(const QString& lens, const QString& otherwise);
QString lensSymbol(const std::optional<QString>& mode);
QString lensModeText(const std::optional<QString>& mode);  // "Agents talk plainly", "Agents talk chill"
inline const QString lensTip = QStringLiteral("Pick a lens: new session, paste, or how agents talk");
struct LensItem {
    QString text;
    QString symbol;
    std::optional<QString> lens;  // none: "plainly"
    bool enabled = true;
};
struct LensMenu {
    QList<LensItem> paste;
    QStringList newSession;
    QStringList newWindow;
    QList<LensItem> talk;
};
// `names` are the active lenses' names; they are sorted here.
LensMenu lensMenu(QStringList names, const std::function<QString(const QString&)>& summary,
                  const std::optional<QString>& mode);

// --- the unread list --------------------------------------------------------------------
inline const QString unreadTip = QStringLiteral("What the red dot counts. Pick one to read it");
QString unreadLabel(int count);  // "3 unread"
QString kindWord(const Run& run);
QString timeText(const std::optional<QDateTime>& date, const QDateTime& now);
QString line(const StoreViews::Unread& unread, const QDateTime& now);
QString summary(const QList<StoreViews::Unread>& unread, const QDateTime& now);

}  // namespace DockTiles
