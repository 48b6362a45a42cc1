#pragma once
#include <QRectF>
#include <QSizeF>

class QWindow;

// What the dock's controller needs of its floating window. Frames are in the
// desktop's bottom-left points (see OverlayGeometry); the window converts them.
class OverlayPanel {
public:
    virtual ~OverlayPanel() = default;

    // The content's ideal size, laid out at once.
    virtual QSizeF fittingSize() = 0;
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual bool isShown() const = 0;
    // On screen above the others, without activating this program.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool hasShadow() const = 0;
    virtual void setShadow(bool on) = 0;
    // Above every window (true), or at the level of ordinary windows (false).
    virtual bool floating() const = 0;
    virtual void setFloating(bool on) = 0;
    // Whether the window is the panel's own.
    virtual bool owns(const QWindow* window) const = 0;
};
