/*
 * Turns switches, counts, permissions and lens names into the rows, texts, symbols and click
 * outcomes that widgets draw. Nearly everything comes in as arguments and goes out as plain
 * values; the exceptions are the constant lens table and the look kindWord() takes at a run's
 * folder on disk. The unread texts build on each other: summary() calls line() for each entry it
 * shows, which joins the title with kindWord() and timeText(). The unread row and the tab's help
 * share showsUnread(), so they appear under the same condition.
 */
#include "claudeapp/DockTiles.h"

#include "app/Dates.h"
#include "agents/StoreViews.h"
#include "app/Clock.h"
#include "base/Files.h"

#include <QDir>
#include <QKeySequence>
#include <algorithm>

namespace DockTiles {

bool showsUnread(Flavor flavor)
{
    switch (flavor) {
    case Flavor::tromble: return true;
    case Flavor::ostrilla: return Flavor::ostrillaFeatures().contains(Feature::chat);
    case Flavor::tavlin: return Flavor::tavlinFeatures().contains(Feature::chat);
    }
    return false;
}

QList<Row> rows(const RowInputs& in)
{
    // Calling an empty std::function throws, so a missing `on` counts as every switch off; the
    // header and, where allowed, the unread row still come out.
    const auto on = [&](Feature f) { return in.on && in.on(f); };
    const bool agents = in.hasAgents && on(Feature::chat);
    QList<Row> out{Row::header};
    if (in.unreadRuns >= 1 && showsUnread(in.flavor)) out << Row::unread;
    if (on(Feature::capture)) out << Row::screenshot;
    if (on(Feature::sessions)) out << Row::sessions;
    if (on(Feature::lenses)) out << Row::lenses;
    // The section title needs guide, voice or agents. With history alone the list is header,
    // tools: a tools row without a title above it.
    if (on(Feature::guide) || on(Feature::voice) || agents) out << Row::section;
    if (on(Feature::guide)) out << Row::guide;
    // The same two switches fill tools(), so this row appears exactly when that list has an entry.
    if (on(Feature::history) || on(Feature::guide)) out << Row::tools;
    if (on(Feature::voice)) out << Row::voice;
    if (agents) out << Row::agents;
    if (on(Feature::board)) out << Row::board;
    return out;
}

QString tabHelp(Flavor flavor, const QString& appName, int unreadRuns, const QString& summary)
{
    const QString base = QStringLiteral("Open %1. Drag to move").arg(appName);
    if (unreadRuns >= 1 && showsUnread(flavor)) return base + QStringLiteral("\n\n") + summary;
    return base;
}

QList<Session> sessions()
{
    using S = Palette::System;
    // PortableText gives the same untranslated text on every desktop and in every language, here
    // "Ctrl+Shift+K" and "Ctrl+N".
    const auto keys = [](QKeyCombination k) { return QKeySequence(k).toString(QKeySequence::PortableText); };
    return {
        {QStringLiteral("magnifyingglass"), QStringLiteral("Search"), QStringLiteral("Search…"),
         keys(Qt::CTRL | Qt::SHIFT | Qt::Key_K), std::nullopt},
        {QStringLiteral("plus.bubble"), QStringLiteral("New"), QStringLiteral("New Session"), keys(Qt::CTRL | Qt::Key_N),
         S::green},
        {QStringLiteral("macwindow.badge.plus"), QStringLiteral("Window"), QStringLiteral("New Session in New Window"),
         QStringLiteral("no shortcut in Claude"), S::teal},
    };
}

QString sessionTip(const Session& s)
{
    return s.menu + QStringLiteral(" in Claude (") + s.keys + QLatin1Char(')');
}

// Any note wins over the tint, even an empty one, since only its presence is tested. New with the
// note "Nothing to do" becomes a plain "nosign" with that text; without a note it is a green tile
// labelled "New".
SessionFace sessionFace(const Session& s, const std::optional<QString>& note)
{
    SessionFace f;
    f.tile = s.tint.has_value() && !note;
    f.symbol = note ? QStringLiteral("nosign") : s.icon;
    f.text = note.value_or(s.label);
    return f;
}

QString newWindowWith(const QString& lens) { return QStringLiteral("New window with ") + lens; }

Tile guideTile(const QString& appName)
{
    return {QStringLiteral("hand.point.up.left.fill"), Palette::System::pink, QStringLiteral("Guide me"),
            QStringLiteral("Step by step, in any app"),
            QStringLiteral("Ask how to do something; ") + appName + QStringLiteral(" rings each thing to click")};
}

Tile boardTile(const std::optional<QString>& workspace)
{
    return {QStringLiteral("checklist"), Palette::System::indigo, QStringLiteral("Board"),
            workspace.value_or(QStringLiteral("Tasks for this repo")),
            QStringLiteral("The board: what's planned, in progress and done, for every repo. Click again to close")};
}

// Unlike rows(), this calls `on` unchecked, so the caller must pass a function that can be called.
QList<Tool> tools(const std::function<bool(Feature)>& on)
{
    QList<Tool> out;
    if (on(Feature::history)) out << Tool::liveStatus;
    if (on(Feature::guide)) out << Tool::enhance;
    return out;
}

Tile tool(Tool which)
{
    switch (which) {
    case Tool::liveStatus:
        return {QStringLiteral("list.bullet.rectangle"), Palette::System::yellow, QStringLiteral("Live status"), {},
                QStringLiteral("A sticky with a Claude session's steps, ticking to Done as it works")};
    case Tool::enhance:
        return {QStringLiteral("wand.and.stars"), Palette::System::purple, QStringLiteral("Enhance"), {},
                QStringLiteral("Write a rough ask; your Claude makes it a clear prompt")};
    }
    return {};
}

ModeFace screenshotMode(Highlighter::Mode mode)
{
    if (mode == Highlighter::Mode::draw)
        return {QStringLiteral("Draw to highlight"), QStringLiteral("pencil.tip.crop.circle")};
    return {QStringLiteral("Select area"), QStringLiteral("camera.viewfinder")};
}

// Screen recording is named first: without it the accessibility state makes no difference to the
// text. The accessibility hint therefore means that screen recording is already granted.
std::optional<QString> screenshotHint(bool screen, bool accessibility, bool sentToSettings, const QString& keysLabel)
{
    QString hint;
    if (screen && accessibility) return std::nullopt;
    // This desktop has kept the one name for the permission.
    if (screen) hint = keysLabel + QStringLiteral(" and paste need Accessibility");
    else hint = QStringLiteral("Screenshots need Screen Recording");
    // The ending follows the same flag as hintTip() and hintClick(): "Reopen" goes with
    // HintClick::reopen, "Turn on" with one of the two fixes.
    return hint + (sentToSettings ? QStringLiteral(" · Turned on? Reopen") : QStringLiteral(" · Turn on"));
}

QString hintTip(bool sentToSettings, const QString& appName)
{
    if (sentToSettings)
        return QStringLiteral("Turned it on in the desktop's settings? Click to reopen ") + appName
               + QStringLiteral(" so it counts");
    return QStringLiteral("Opens the desktop's settings");
}

// The order matters: a missing grant is asked for even while panels are open, and open panels
// block a second capture. `preflight` decides only once both are settled; false then leads to
// askAgain although the grant is reported.
TileClick tileClick(bool screenGranted, int capturePanels, bool preflight)
{
    if (!screenGranted) return TileClick::askForScreen;
    if (capturePanels > 0) return TileClick::nothing;
    return preflight ? TileClick::capture : TileClick::askAgain;
}

HintClick hintClick(bool sentToSettings, bool screenGranted)
{
    if (sentToSettings) return HintClick::reopen;
    return screenGranted ? HintClick::fixAccessibility : HintClick::fixScreen;
}

// Built on the first call and kept for the rest of the run, so the returned reference may be held.
const QList<LensIcon>& lensTable()
{
    static const QList<LensIcon> icons{
        {QStringLiteral("cat"), QStringLiteral("cat")},
        {QStringLiteral("chill"), QStringLiteral("leaf")},
        {QStringLiteral("chinese"), QStringLiteral("character.book.closed.zh")},
        {QStringLiteral("concise"), QStringLiteral("text.alignleft")},
        {QStringLiteral("home"), QStringLiteral("house")},
        {QStringLiteral("vuxel"), QStringLiteral("person")},
        {QStringLiteral("romance"), QStringLiteral("heart")},
        {QStringLiteral("work"), QStringLiteral("briefcase")},
    };
    return icons;
}

// The match is exact and case-sensitive: "cat" finds its symbol, while "Cat" gets `otherwise`.
QString lensIcon(const QString& lens, const QString& otherwise)
{
    for (const LensIcon& icon : lensTable())
        if (icon.lens == lens) return icon.symbol;
    return otherwise;
}

QString lensSymbol(const std::optional<QString>& mode)
{
    return mode ? lensIcon(*mode, QStringLiteral("eyeglasses")) : QStringLiteral("eyeglasses");
}

QString lensModeText(const std::optional<QString>& mode)
{
    return QStringLiteral("Agents talk ") + mode.value_or(QStringLiteral("plainly"));
}

// `names` is a copy, so sorting leaves the caller's list alone. The order is by character code,
// which puts "Work" before "cat". With the names work and cat and the mode cat, `talk` becomes
// plainly, cat (disabled), work. `summary` is called once for each name and must be callable.
LensMenu lensMenu(QStringList names, const std::function<QString(const QString&)>& summary,
                  const std::optional<QString>& mode)
{
    std::sort(names.begin(), names.end());
    LensMenu m;
    // "plainly" stands for no mode, so it can be picked only while some mode is set.
    m.talk << LensItem{QStringLiteral("plainly"), {}, std::nullopt, mode.has_value()};
    for (const QString& name : std::as_const(names)) {
        m.paste << LensItem{name + QStringLiteral("  ") + summary(name), lensIcon(name, QStringLiteral("sparkles")),
                            name, true};
        m.newSession << name;
        m.newWindow << name;
        // An empty optional differs from every name, so without a mode all lenses can be picked;
        // otherwise just the current one is disabled.
        m.talk << LensItem{name, {}, name, mode != name};
    }
    return m;
}

QString unreadLabel(int count) { return QString::number(count) + QStringLiteral(" unread"); }

// The heartbeat file is checked first and so overrides the run's own kind. A run that matches none
// of the tests is called a reply.
QString kindWord(const Run& run)
{
    if (Files::isFile(QDir(run.dir()).filePath(QStringLiteral("heartbeat")))) return QStringLiteral("heartbeat");
    if (run.kind == QLatin1String("check")) return QStringLiteral("check");
    if (run.isReport()) return QStringLiteral("report");
    return QStringLiteral("reply");
}

QString timeText(const std::optional<QDateTime>& date, const QDateTime& now)
{
    if (!date) return {};
    // Both moments are turned to local time before their days are compared. At UTC+2, a run from
    // 23:00 UTC and a `now` two hours later both fall on the same local day, so only the time is
    // shown.
    const QDateTime local = date->toLocalTime();
    const QString time = Clock::time(local);
    if (local.date() == now.toLocalTime().date()) return time;
    return Dates::day(local.date(), {.abbreviated = true}) + QStringLiteral(" at ") + time;
}

QString line(const StoreViews::Unread& unread, const QDateTime& now)
{
    const QString dot = QStringLiteral(" · ");
    return unread.title + dot + kindWord(unread.run) + dot + timeText(unread.run.date(), now);
}

// Lists at most 8 entries in the order given, while the heading counts them all. With 10 entries
// there are 8 bullets and "… and 2 more"; with exactly 8 there is no such last line.
QString summary(const QList<StoreViews::Unread>& unread, const QDateTime& now)
{
    const qsizetype n = unread.size();
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(n, 8); ++i) lines << QStringLiteral("• ") + line(unread.at(i), now);
    QString out = QString::number(n) + QStringLiteral(" unread:\n") + lines.join(QLatin1Char('\n'));
    if (n > 8) out += QStringLiteral("\n… and ") + QString::number(n - 8) + QStringLiteral(" more");
    return out;
}

}  // namespace DockTiles
