/*
 * Keeps the dock's state and turns it into a place on screen. The shared value is m_anchor, the
 * dock's top right corner: dragging and the pin tick move it, and relayout() derives the panel's
 * frame from it. Stored settings are read in the constructor, but nothing is placed or shown until
 * attachPanel() supplies a panel. While pinned, pinTick() reads Claude's window, makes room, moves
 * the anchor and then decides on showing, in that order.
 */
#include "claudeapp/Overlay.h"

#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "paste/ClaudeAppSettings.h"
#include "claudeapp/DockTile.h"
#include "claudeapp/OverlayGeometry.h"
#include "platform/AppInfo.h"
#include "platform/AppRegistry.h"
#include "platform/ClaudeMatch.h"
#include "platform/Defaults.h"
#include "platform/ForeignWindows.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace G = OverlayGeometry;

namespace {

const QString visibleKey = QStringLiteral("overlay.visible");
const QString expandedKey = QStringLiteral("dock.expanded");
const QString pinOffsetKey = QStringLiteral("overlay.pinOffset");
const QString anchorKey = QStringLiteral("overlayAnchor");

// A QPointer, so the slot reads null by itself once the registered controller is gone.
QPointer<Overlay>& live()
{
    static QPointer<Overlay> overlay;
    return overlay;
}

QPointF storedPoint(const QString& key, const QPointF& fallback)
{
    const auto text = Defaults::shared().text(key);
    if (!text) return fallback;
    // A text that does not read as a point keeps the default rather than moving the dock to a corner.
    return G::parsePoint(*text).value_or(fallback);
}

// The primary screen goes first because callers take the height of screens.first() for the flip
// between the two conventions, and fall back to its visible part when no screen matches.
QList<Overlay::Screen> desktopScreens()
{
    QList<Overlay::Screen> out;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return out;
    const double height = primary->geometry().height();
    auto add = [&](const QScreen* s) {
        out.append({G::fromScreen(QRectF(s->geometry()), height), G::fromScreen(QRectF(s->availableGeometry()), height)});
    };
    add(primary);
    for (const QScreen* s : screens)
        if (s != primary) add(s);
    return out;
}

}  // namespace

Overlay::Seams Overlay::desktop()
{
    Seams s;
    s.schedule = Later::mainQueue();
    s.screens = desktopScreens;
    // The cursor is flipped like the screens: on a primary 1080 high, a cursor at y 100 from the
    // top becomes 980 from the bottom.
    s.mouse = [] {
        const QList<Screen> screens = desktopScreens();
        const double height = screens.isEmpty() ? 0 : screens.first().frame.height();
        const QPointF p = QCursor::pos();
        return QPointF(p.x(), height - p.y());
    };
    return s;
}

// A controller that is not live starts from the same stored values, but is not registered as
// current(), follows no setting and gets no pin timer.
Overlay::Overlay(bool live, Seams seams, QObject* parent)
    : QObject(parent), m_seams(std::move(seams)), m_live(live), m_lenses(LensStore::locate())
{
    const bool ost = ostrilla();
    Defaults& d = Defaults::shared();
    m_iconSize = DockTile::size();
    m_expanded = ost ? false : d.boolean(expandedKey).value_or(true);
    m_visible = d.boolean(visibleKey).value_or(!ost);
    m_pinned = d.get(ClaudeAppSettings::overlayPin);
    m_pinOffset = storedPoint(pinOffsetKey, G::defaultPinOffset);
    const QList<Screen> screens = m_seams.screens();
    m_anchor = storedPoint(anchorKey, G::defaultAnchor(screens.isEmpty() ? QRectF() : screens.first().visible, ost));
    if (!m_live) return;

    ::live() = this;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &Overlay::settleLevel);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Overlay::settleLevel);
    // A feature switch can change what the dock contains. The first pass places it at once; the
    // queued one runs after the view has had a chance to take its new size.
    connect(&Features::shared(), &Features::changedNote, this, [this] {
        relayout();
        QMetaObject::invokeMethod(this, &Overlay::relayout, Qt::QueuedConnection);
        Q_EMIT changed();
    });
    // The settings window's pin switch writes the key; the live dock follows it.
    d.watch(ClaudeAppSettings::overlayPin, this, [this](bool on) {
        // setPinned() writes this same key itself, after updating m_pinned. The comparison keeps
        // that write from starting the pin a second time.
        if (on != m_pinned) setPinned(on);
    });
    // The tile's size is a setting: followed as it is written, never polled.
    d.watch(DockTile::sizeKey, this, [this](double) { followTileSize(); });
}

Overlay::~Overlay()
{
    // Only the registered controller clears the slot; another one going away leaves the live dock
    // reachable.
    if (::live() == this) ::live() = nullptr;
}

Overlay* Overlay::current() { return ::live(); }

bool Overlay::ostrilla() const { return Flavor::current() == Flavor::ostrilla; }

void Overlay::setIconSize(double size)
{
    if (size == m_iconSize) return;
    m_iconSize = size;
    Q_EMIT changed();
}

// The choice is stored even when the value is unchanged, since after expandForPicture() m_expanded
// can differ from what is stored.
void Overlay::setExpanded(bool on)
{
    Defaults::shared().setBool(expandedKey, on);
    if (on == m_expanded) return;
    m_expanded = on;
    Q_EMIT changed();
}

void Overlay::expandForPicture()
{
    if (m_expanded) return;
    m_expanded = true;
    Q_EMIT changed();
}

void Overlay::setGridHeight(double height)
{
    if (height == m_gridHeight) return;
    m_gridHeight = height;
    Q_EMIT changed();
}

void Overlay::setVisible(bool on)
{
    Defaults::shared().setBool(visibleKey, on);
    const bool was = m_visible;
    m_visible = on;
    // Asked for, a pinned dock shows even while it would step aside.
    if (on && m_pinned) {
        m_held = true;
        m_pinShown = true;
    }
    showOrHide();
    if (was != on) Q_EMIT changed();
}

// The current height is adopted before startPin(), whose first tick already places the dock from
// m_pinOffset. The other way round, the dock would jump to the height of the last pinning.
void Overlay::setPinned(bool on)
{
    const bool was = m_pinned;
    m_pinned = on;
    Defaults::shared().set(ClaudeAppSettings::overlayPin, on);
    if (on) adoptCurrentHeight();
    if (on) startPin();
    else stopPin();
    if (was != on) Q_EMIT changed();
}

void Overlay::toggle()
{
    if (ostrilla()) {
        setExpanded(false);
        if (toggleTeamChat) toggleTeamChat();
        return;
    }
    setExpanded(!m_expanded);
    // Runs before relayout(), because the new state changes the anchor: expanding may narrow
    // Claude and puts the dock beside it, collapsing gives the width back and returns to the
    // stored horizontal offset.
    if (m_pinned) pinTick();
    relayout();
    // Again once the content has its new size.
    QMetaObject::invokeMethod(this, &Overlay::relayout, Qt::QueuedConnection);
}

void Overlay::open()
{
    if (!ostrilla()) setVisible(true);
    if (!m_expanded) toggle();
}

// A panel that was never accepted by attachPanel() may call this too; it must not take the
// accepted one away.
void Overlay::detachPanel(const OverlayPanel* panel)
{
    if (m_panel == panel) m_panel = nullptr;
}

// The first panel wins and later ones are ignored. It is placed before it is ordered front, so it
// does not appear in a wrong spot first; the pin's first tick may then hide it again.
void Overlay::attachPanel(OverlayPanel* panel)
{
    if (m_panel || !panel) return;
    m_panel = panel;
    relayout();
    if (m_visible && !(m_pinned && !m_pinShown)) m_panel->orderFront();
    if (m_pinned) startPin();
}

QSizeF Overlay::fittingSize() const
{
    return m_panel ? m_panel->fittingSize() : QSizeF(0, 0);
}

double Overlay::primaryHeight() const
{
    const QList<Screen> screens = m_seams.screens();
    return screens.isEmpty() ? 0 : screens.first().frame.height();
}

QRectF Overlay::visibleFor(const QPointF& point) const
{
    const QList<Screen> screens = m_seams.screens();
    for (const Screen& s : screens)
        if (s.frame.contains(point)) return s.visible;
    return screens.isEmpty() ? QRectF() : screens.first().visible;
}

// The frame is clamped to the screen while m_anchor normally keeps the wanted point. In edition
// ostrilla, unpinned and not dragged, the clamped corner is adopted and stored: with a right edge
// at 1440 and a dock 300 wide, an anchor at x 1500 becomes 1440. During a drag that is left out,
// as the drag stores its own result when it ends.
void Overlay::relayout()
{
    if (!m_panel) return;
    const QSizeF size = fittingSize();
    const QRectF frame = G::place(m_anchor, size, visibleFor(m_anchor));
    if (ostrilla() && !m_pinned && !m_dragStart) {
        const QPointF corner(G::maxX(frame), G::maxY(frame));
        if (corner != m_anchor) {
            m_anchor = corner;
            saveAnchor();
        }
    }
    if (m_panel->hasShadow() != m_expanded) m_panel->setShadow(m_expanded);
    if (m_panel->frame() != frame) m_panel->setFrame(frame);
}

void Overlay::showOrHide()
{
    if (!m_panel) return;
    if (m_visible && (!m_pinned || m_pinShown)) m_panel->orderFront();
    else m_panel->orderOut();
}

void Overlay::settleLevel()
{
    if (!m_panel) return;
    bool floating = true;
    if (!ostrilla() && QGuiApplication::applicationState() == Qt::ApplicationActive) {
        const QWindow* key = QGuiApplication::focusWindow();
        // Our own windows (hub, team chat, settings) cover the dock; other panels do not.
        if (key && key->isVisible() && !m_panel->owns(key) && key->type() != Qt::Tool && key->type() != Qt::Popup)
            floating = false;
    }
    if (m_panel->floating() != floating) {
        m_panel->setFloating(floating);
        // Raised again only if it is already on screen, so a change of level never brings up a
        // hidden dock.
        if (floating && m_panel->isShown()) m_panel->orderFront();
    }
}

std::optional<QRectF> Overlay::claudeWindowFrame(qint64 pid) const
{
    const auto window = ForeignWindows::shared().mainWindow(pid);
    if (!window || window->minimised || window->frame.width() <= 0) return std::nullopt;
    return G::fromScreen(QRectF(window->frame), primaryHeight());
}

// Only the vertical offset is adopted. Without a usable Claude window the stored offset stays as
// it was.
void Overlay::adoptCurrentHeight()
{
    const auto claude = AppRegistry::shared().find(ClaudeMatch::appId);
    if (!claude) return;
    const auto frame = claudeWindowFrame(claude->pid);
    if (!frame) return;
    m_pinOffset.setY(G::adoptedOffsetY(m_anchor.y(), *frame, fittingSize().height()));
    storeOffset();
}

void Overlay::storeOffset()
{
    Defaults::shared().setText(pinOffsetKey, G::pointText(m_pinOffset));
}

// Each timer fires once and arms its successor before the tick. Should the tick ever lead to
// stopPin(), the new timer is dropped with it; arming afterwards would revive the pin.
void Overlay::schedulePin()
{
    m_pinTimer = m_seams.schedule(G::pinMs, [this] {
        schedulePin();
        pinTick();
    });
}

void Overlay::followTileSize()
{
    const double size = DockTile::size();
    // Compared with the last adopted size, so small steps add up: from 48, a change to 48.4 is
    // ignored and a further one to 48.8 is taken.
    if (std::abs(size - m_iconSize) <= 0.5) return;
    setIconSize(size);
    relayout();
}

// Clearing first means a repeated start neither keeps an old timer nor measures a Claude window
// that is still narrowed. The tick runs at once, so the dock does not wait for the first interval.
void Overlay::startPin()
{
    stopPin();
    if (m_live) schedulePin();
    pinTick();
    Log::line(QStringLiteral("dock pinned to Claude"));
}

// Forgetting Claude's frame makes move() treat the dock as free again, and resetting m_pinShown
// brings back a dock that had stepped aside.
void Overlay::stopPin()
{
    m_pinTimer.reset();
    giveRoomBack();
    m_claudeFrame.reset();
    m_pinShown = true;
    m_held = false;
    m_waiting = false;
    showOrHide();
    relayout();
}

// One pass of following Claude, run by the timer and directly by startPin() and toggle(). With the
// pin feature off it follows nothing and simply keeps the dock shown.
void Overlay::pinTick()
{
    AppRegistry& apps = AppRegistry::shared();
    const auto front = apps.frontmost();
    const auto claude = apps.find(ClaudeMatch::appId);
    std::optional<QRectF> frame;
    if (claude) frame = claudeWindowFrame(claude->pid);
    const bool pinFeature = Features::on(Feature::pin);
    if (pinFeature && !frame) {
        // Minimised, Claude takes the dock down with it. With no window of Claude's
        // at all the dock stays where it is, shown, until one comes: hidden, nothing
        // would bring it back.
        const auto window = claude ? ForeignWindows::shared().mainWindow(claude->pid) : std::nullopt;
        const bool waiting = !(window && window->minimised);
        // Only the change into waiting is logged, not each tick spent in it. Dropping the old
        // frame lets a drag move the dock freely meanwhile.
        if (waiting && !m_waiting) {
            m_claudeFrame.reset();
            Log::line(QStringLiteral("dock pinned to Claude: no Claude window, staying where it is"));
        }
        m_waiting = waiting;
        setPinShown(waiting || m_held);
        return;
    }
    m_waiting = false;
    bool show = true;
    if (pinFeature) {
        // This program in front counts like Claude, otherwise a click into one of its windows
        // would hide the dock. The empty check keeps a missing bundle id from matching a front
        // program that has none either.
        show = front && (front->id == ClaudeMatch::appId || front->pid == QCoreApplication::applicationPid() ||
                         (!AppInfo::bundleId().isEmpty() && front->id == AppInfo::bundleId()));
    }
    if (pinFeature && frame) {
        const bool roomOn = Features::on(Feature::makeRoom);
        if (!roomOn) giveRoomBack();
        else makeRoom(*frame, claude->pid);
        // Claude's frame again: making room may have just narrowed it.
        const QRectF f = claudeWindowFrame(claude->pid).value_or(*frame);
        const QPointF anchor = G::pinnedAnchor(f, fittingSize(), m_pinOffset, roomOn && m_expanded);
        // The panel is touched only when Claude's frame or the resulting anchor differs from the
        // last tick.
        if (!m_claudeFrame || *m_claudeFrame != f || anchor != m_anchor) {
            m_claudeFrame = f;
            m_anchor = anchor;
            relayout();
        }
    }
    if (m_held) {
        if (show) m_held = false;
        else show = true;
    }
    setPinShown(show);
}

void Overlay::setPinShown(bool show)
{
    if (show == m_pinShown) return;
    m_pinShown = show;
    showOrHide();
}

void Overlay::makeRoom(const QRectF& claude, qint64 pid)
{
    // The user has moved or resized Claude since it was narrowed, so the old width is no longer
    // ours to restore and the record is dropped. A later tick may narrow the window anew.
    if (m_madeRoom && G::movedFrom(claude, m_madeRoom->set)) {
        m_madeRoom.reset();
        return;
    }
    if (!m_expanded) {
        giveRoomBack();
        return;
    }
    // Already narrowed: without this, each tick would measure the smaller window and overwrite the
    // width to go back to.
    if (m_madeRoom) return;
    QRectF visible;
    const QList<Screen> screens = m_seams.screens();
    bool found = false;
    for (const Screen& s : screens) {
        if (s.frame.intersects(claude)) {
            visible = s.visible;
            found = true;
            break;
        }
    }
    if (!found && !screens.isEmpty()) visible = screens.first().visible;
    const auto width = G::roomWidth(claude, fittingSize().width(), visible);
    if (!width) return;
    // A refused change leaves no record, so the next tick tries again.
    if (!ForeignWindows::shared().setWidth(pid, int(std::lround(*width)))) return;
    // The record holds the exact width while the window was given a rounded one, which is why
    // later comparisons allow roomSlack instead of asking for equality.
    m_madeRoom = MadeRoom{claude.width(), QRectF(claude.x(), claude.y(), *width, claude.height())};
    Log::line(QStringLiteral("make room: Claude %1 → %2 pt").arg(qint64(claude.width())).arg(qint64(*width)));
}

// The record is cleared before anything can return early, so there is one attempt only. If Claude
// is gone, minimised or has since been given another width, it is left as it is.
void Overlay::giveRoomBack()
{
    if (!m_madeRoom) return;
    const MadeRoom made = *m_madeRoom;
    m_madeRoom.reset();
    const auto claude = AppRegistry::shared().find(ClaudeMatch::appId);
    if (!claude) return;
    const auto frame = claudeWindowFrame(claude->pid);
    if (!frame || !G::widthKept(*frame, made.set)) return;
    if (ForeignWindows::shared().setWidth(claude->pid, int(std::lround(made.width))))
        Log::line(QStringLiteral("make room: Claude back to %1 pt").arg(qint64(made.width)));
    else
        Log::line(QStringLiteral("make room: could not restore Claude's width"));
}

// While following Claude only the height of the wanted point counts. The offset is read back from
// the clamped anchor so that overshoot is not kept: with Claude's top at 900, a drag to 950 gives
// 900 and an offset of 0, not 50.
void Overlay::move(const QPointF& to)
{
    m_anchor = to;
    if (m_pinned && m_claudeFrame) {
        const QRectF f = *m_claudeFrame;
        m_pinOffset.setY(to.y() - G::maxY(f));
        const bool beside = Features::on(Feature::makeRoom) && m_expanded;
        m_anchor = G::pinnedAnchor(f, fittingSize(), m_pinOffset, beside);
        m_pinOffset.setY(m_anchor.y() - G::maxY(f));
    }
    relayout();
}

// Pinned and free places have separate keys, so pinning does not overwrite where the free dock
// stood.
void Overlay::saveAnchor()
{
    if (m_pinned) storeOffset();
    else Defaults::shared().setText(anchorKey, G::pointText(m_anchor));
}

void Overlay::dragChanged()
{
    const QPointF mouse = m_seams.mouse();
    if (!m_dragStart) m_dragStart = DragStart{mouse, m_anchor};
    if (m_pinned && G::unpins(m_dragStart->mouse, mouse)) {
        setPinned(false);
        Log::line(QStringLiteral("dock unpinned by a drag"));
    }
    // Measured from the start of the drag, not from the last event. When the drag unpins the dock,
    // the whole sideways travel therefore applies at once and the dock catches up with the mouse.
    move(m_dragStart->anchor + (mouse - m_dragStart->mouse));
}

bool Overlay::dragEnded()
{
    if (!m_dragStart) return false;
    const DragStart start = *m_dragStart;
    const bool click = G::isClick(start.mouse, m_seams.mouse());
    // A click undoes the few points the mouse slipped. m_dragStart is cleared only afterwards, so
    // the relayout inside move() still counts as part of the drag and stores nothing.
    if (click) move(start.anchor);
    else saveAnchor();
    m_dragStart.reset();
    return click;
}

std::optional<QRectF> Overlay::dockFrame()
{
    Overlay* o = current();
    if (!o || !o->m_panel || !o->m_panel->isShown()) return std::nullopt;
    return o->m_panel->frame();
}

qint64 Overlay::tileLimit()
{
    if (!qEnvironmentVariableIsSet("VESK_TILES")) return G::tileLimitFrom(std::nullopt);
    return G::tileLimitFrom(qEnvironmentVariable("VESK_TILES"));
}
