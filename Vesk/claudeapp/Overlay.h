// claudeapp/: what works beside Claude's window: the floating dock with its tiles and
// session buttons, the screenshot highlighter and the ask box under a capture. Putting
// content into Claude's message box is paste/'s (paste/Paster.h).

#pragma once
#include "base/Later.h"
#include "claudeapp/OverlayPanel.h"
#include "prompts/LensStore.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

// The floating dock's controller: its stored state, placement on the screen,
// showing and hiding, collapsing and expanding, dragging, and pinning beside
// Claude's window (following it every 0.4 s, narrowing it so that the expanded
// dock fits, and giving that width back). One live controller per process;
// main thread only. Geometry is in the desktop's bottom-left points.
class Overlay : public QObject {
    Q_OBJECT
public:
    struct Screen {
        QRectF frame;
        QRectF visible;
    };
    // What the controller reads of the desktop and how it times, replaceable in tests.
    struct Seams {
        Later::Schedule schedule;
        std::function<QList<Screen>()> screens;  // the primary first
        std::function<QPointF()> mouse;
    };
    static Seams desktop();

    struct MadeRoom {
        double width = 0;  // Claude's width before
        QRectF set;        // the frame it was given
    };

    explicit Overlay(bool live, Seams seams = desktop(), QObject* parent = nullptr);
    ~Overlay() override;

    static Overlay* current();

    double iconSize() const { return m_iconSize; }
    void setIconSize(double size);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool on);
    // Expands this controller only, leaving the user's stored choice alone: a
    // picture of the dock must not change the user's own dock.
    void expandForPicture();
    // The lens library the lens row and the Window button read; the built-in one until given.
    const LensStore& lenses() const { return m_lenses; }
    void setLenses(const LensStore& lenses) { m_lenses = lenses; }
    double gridHeight() const { return m_gridHeight; }
    void setGridHeight(double height);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    bool pinned() const { return m_pinned; }
    void setPinned(bool on);
    // What the tab does in edition ostrilla, whose dock never expands: the team chat.
    std::function<void()> toggleTeamChat;

    bool windowOpen() const { return m_windowOpen; }
    void setWindowOpen(bool open) { m_windowOpen = open; }

    QPointF anchor() const { return m_anchor; }
    QPointF pinOffset() const { return m_pinOffset; }
    bool pinShown() const { return m_pinShown; }
    bool pinTimerRunning() const { return bool(m_pinTimer); }
    std::optional<QRectF> claudeFrame() const { return m_claudeFrame; }
    std::optional<MadeRoom> madeRoom() const { return m_madeRoom; }
    bool dragging() const { return m_dragStart.has_value(); }

    // The tab, the chevron and a reopen.
    void toggle();
    // --dock-open: the dock on screen and expanded (in edition ostrilla, the tab's toggle).
    void open();
    // Pinned with no window of Claude's to follow: the dock stays where it is.
    bool waitingForClaude() const { return m_waiting; }
    // Hands the controller its window, once: placed, shown when it should be,
    // and pinning started when stored. The window stays its maker's, and lets
    // go of the controller when it goes.
    void attachPanel(OverlayPanel* panel);
    void detachPanel(const OverlayPanel* panel);
    OverlayPanel* panel() const { return m_panel; }

    void relayout();
    void showOrHide();
    // The level after this program's active window changed: below our own key
    // window, floating otherwise.
    void settleLevel();
    void adoptCurrentHeight();
    void startPin();
    void stopPin();
    void pinTick();
    void giveRoomBack();
    void move(const QPointF& to);
    void saveAnchor();
    // Adopts the tile size when it moved by more than 0.5.
    void followTileSize();

    // A drag on the tab, the title or the chevron, from the mouse's place.
    void dragChanged();
    // Ends it; true when it was a click (the caller then acts on it).
    bool dragEnded();

    // The live dock's frame while its panel shows.
    static std::optional<QRectF> dockFrame();
    // The most agent tiles the dock shows (VESK_TILES).
    static qint64 tileLimit();

    // Claude's main window frame, or nothing (not running, no window, minimised, no width).
    std::optional<QRectF> claudeWindowFrame(qint64 pid) const;

Q_SIGNALS:
    // Any published value changed: the view redraws.
    void changed();

private:
    QSizeF fittingSize() const;
    QRectF visibleFor(const QPointF& point) const;
    double primaryHeight() const;
    void makeRoom(const QRectF& claude, qint64 pid);
    void schedulePin();
    void setPinShown(bool show);
    void storeOffset();
    bool ostrilla() const;

    Seams m_seams;
    bool m_live;
    double m_iconSize;
    bool m_expanded;
    double m_gridHeight = 600;
    bool m_visible;
    bool m_pinned;
    std::unique_ptr<QObject> m_pinTimer;
    std::optional<QRectF> m_claudeFrame;
    bool m_pinShown = true;
    // Shown because the user asked (Show overlay, --dock-open) while pinned: it stays
    // so until Claude or this program is in front, then steps aside as before.
    bool m_held = false;
    bool m_waiting = false;
    std::optional<MadeRoom> m_madeRoom;
    QPointF m_pinOffset;
    OverlayPanel* m_panel = nullptr;
    QPointF m_anchor;
    struct DragStart {
        QPointF mouse;
        QPointF anchor;
    };
    std::optional<DragStart> m_dragStart;
    bool m_windowOpen = false;
    LensStore m_lenses;
};
