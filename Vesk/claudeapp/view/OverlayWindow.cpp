/*
 * Puts an OverlayView in a top-level window and carries out the Overlay's requests to measure,
 * place, show and hide it. Frames are exchanged in the controller's coordinates and converted
 * against the primary screen's height in both directions. When the view reports a new size, the
 * Overlay is asked to lay out again a turn later.
 */
#include "claudeapp/view/OverlayWindow.h"

#include "agents/AgentStore.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/OverlayGeometry.h"
#include "claudeapp/view/OverlayView.h"
#include "ui/FloatingWindow.h"
#include "voice/Voice.h"
#include "voice/VoiceAgent.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

OverlayWindow::OverlayWindow(Overlay& overlay, OverlayView::Wiring wiring)
    : m_overlay(overlay),
      m_view(new OverlayView(overlay, AgentStore::shared(), VoiceAgent::shared(), Voice::shared(), std::move(wiring)))
{
    setWindowTitle(QStringLiteral("Dock"));
    FloatingWindow::prepare(this, {.translucent = true});
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // Holds the window at the layout's size hint, so setFrame() in effect only moves it: a
    // different width or height is clamped.
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->addWidget(m_view);
    // A new content size places the panel again once it is known.
    QPointer<Overlay> owner(&overlay);
    connect(m_view, &OverlayView::resized, this, [owner] {
        QTimer::singleShot(0, owner.data(), [owner] {
            if (owner) owner->relayout();
        });
    });
}

OverlayWindow::~OverlayWindow()
{
    // Runs while the Overlay can still be called, so it must outlive this window.
    m_overlay.detachPanel(this);
}

QSizeF OverlayWindow::fittingSize()
{
    // Applies pending layout changes, the inner layout before the outer, so that the hint read
    // below is current.
    if (QLayout* l = m_view->layout()) l->activate();
    if (QLayout* l = layout()) l->activate();
    return QSizeF(m_view->sizeHint());
}

double OverlayWindow::primaryHeight() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

QRectF OverlayWindow::frame() const
{
    return OverlayGeometry::fromScreen(QRectF(geometry()), primaryHeight());
}

void OverlayWindow::setFrame(const QRectF& frame)
{
    const QRectF screen = OverlayGeometry::toScreen(frame, primaryHeight());
    // Rounds instead of truncating: 99.6 becomes 100, where a plain cast would give 99.
    setGeometry(QRect(int(std::lround(screen.x())), int(std::lround(screen.y())), int(std::lround(screen.width())),
                      int(std::lround(screen.height()))));
}

bool OverlayWindow::isShown() const { return isVisible(); }

void OverlayWindow::orderFront()
{
    if (!isVisible()) FloatingWindow::show(this);
    else raise();
}

void OverlayWindow::orderOut() { hide(); }

bool OverlayWindow::floating() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void OverlayWindow::setFloating(bool on)
{
    // On the native window only: the widget's own flags would remake it.
    if (QWindow* w = windowHandle()) w->setFlag(Qt::WindowStaysOnTopHint, on);
    // Only records the flags on the widget, which keeps floating() truthful; without a native
    // window yet, this is the whole change.
    overrideWindowFlags(on ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint);
}

// The null test comes first because windowHandle() is null before the native window exists, and
// two nulls would match.
bool OverlayWindow::owns(const QWindow* window) const { return window && window == windowHandle(); }

void OverlayWindow::mousePressEvent(QMouseEvent* event)
{
    // A click on the panel acts at once; the app in front keeps the keyboard.
    QWidget::mousePressEvent(event);
}
