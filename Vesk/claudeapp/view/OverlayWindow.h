#pragma once
#include "claudeapp/OverlayPanel.h"
#include "claudeapp/view/OverlayView.h"

#include <QWidget>

class Overlay;

// The dock's floating panel: above other windows on every workspace, never
// taking the keyboard, sized to its view. It converts the controller's
// bottom-left frames to the screen's once, here.
class OverlayWindow : public QWidget, public OverlayPanel {
    Q_OBJECT
public:
    explicit OverlayWindow(Overlay& overlay, OverlayView::Wiring wiring = {});
    ~OverlayWindow() override;

    OverlayView* view() const { return m_view; }

    QSizeF fittingSize() override;
    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    bool isShown() const override;
    void orderFront() override;
    void orderOut() override;
    bool hasShadow() const override { return m_shadow; }
    void setShadow(bool on) override { m_shadow = on; }
    bool floating() const override;
    void setFloating(bool on) override;
    bool owns(const QWindow* window) const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    double primaryHeight() const;
    Overlay& m_overlay;
    OverlayView* m_view;
    bool m_shadow = false;
};
