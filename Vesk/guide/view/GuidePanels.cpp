#include "guide/view/GuidePanels.h"

#include "guide/Guide.h"
#include "guide/GuideGeometry.h"
#include "guide/view/GuideAskView.h"
#include "guide/view/GuideBubble.h"
#include "guide/view/GuideFields.h"
#include "platform/AppRegistry.h"
#include "ui/FloatingWindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>

namespace GuidePanels {
namespace {

bool placing = false;

// The bubble's window: moved by dragging its background; a move the program
// did not make is the user's, and its top-left is kept.
class BubbleWindow : public QWidget {
public:
    BubbleWindow()
    {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) m_grab = e->globalPosition().toPoint() - pos();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_grab) move(e->globalPosition().toPoint() - *m_grab);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_grab.reset(); }
    void moveEvent(QMoveEvent* e) override
    {
        QWidget::moveEvent(e);
        if (placing) return;
        // Kept in the window-system space: its top-left corner.
        Guide::state().placed = QPointF(x(), GuideGeometry::top() - y());
    }

private:
    std::optional<QPoint> m_grab;
};

QPointer<QWidget> ask;
QPointer<BubbleWindow> window;
QPointer<GuideBubble> view;

// The keyboard back to the app being guided, when this program has it.
void handBack()
{
    const auto app = Guide::frontApp();
    AppRegistry& apps = AppRegistry::shared();
    const auto front = apps.frontmost();
    if (app && front && front->pid == QCoreApplication::applicationPid()) apps.activate(*app);
}

// Whether the bubble's window takes the keyboard: only while its more field is open,
// so at every other time clicks on it leave the guided app the keyboard.
void takeKeys(QWidget* w, bool on)
{
    const bool refuses = !on;
    if (w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) == refuses) return;
    // On the native window: the widget's own flags would remake it.
    if (QWindow* handle = w->windowHandle()) handle->setFlag(Qt::WindowDoesNotAcceptFocus, refuses);
    w->overrideWindowFlags(refuses ? w->windowFlags() | Qt::WindowDoesNotAcceptFocus
                                   : w->windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating, refuses);
}

void place()
{
    if (!window || !view) return;
    window->adjustSize();
    const QSize size = window->sizeHint();
    placing = true;
    window->setGeometry(QRect(placeFor(size), size));
    placing = false;
}

}  // namespace

QPoint placeFor(const QSize& size)
{
    const GuideState& s = Guide::state();
    const double top = GuideGeometry::top();
    QPointF origin;
    if (!s.placed) origin = GuideGeometry::spot(QSizeF(size), GuideGeometry::visibleArea(), GuideGeometry::avoided(s.steps(), top));
    else origin = QPointF(s.placed->x(), s.placed->y() - size.height());
    return GuideGeometry::fromCocoa(QRectF(origin, QSizeF(size)), top).topLeft().toPoint();
}

void showAskPanel()
{
    hideAskPanel();
    auto* panel = new QWidget;
    panel->setAttribute(Qt::WA_DeleteOnClose);
    FloatingWindow::prepare(panel, {false, false, false, true});
    // Unlike the other floating windows this one is for typing: it takes the keyboard,
    // or neither the goal nor its Esc would ever reach the field.
    panel->setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* content = new GuideAskView(&Guide::state());
    l->addWidget(content);
    panel->adjustSize();
    const QSize size = panel->sizeHint();
    const QRectF visible = GuideGeometry::fromCocoa(GuideGeometry::visibleArea(), GuideGeometry::top());
    panel->setGeometry(int(visible.center().x() - size.width() / 2.0), int(visible.top() + 60), size.width(), size.height());
    ask = panel;
    FloatingWindow::keepShaped(panel);
    panel->show();
    panel->raise();
    panel->activateWindow();
    content->field()->setFocus();
}

void hideAskPanel()
{
    if (!ask) return;
    const bool hadKeys = ask->isActiveWindow();
    ask->close();
    ask = nullptr;
    if (hadKeys) handBack();
}

void showBubble()
{
    if (!window) {
        window = new BubbleWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        FloatingWindow::prepare(window, {false, false, false, true});
    }
    if (!view || view->parent() != window) {
        view = new GuideBubble(&Guide::state(), window);
        window->layout()->addWidget(view);
        QObject::connect(view, &GuideBubble::resized, window, [] { place(); });
        // The more field closing hands the keyboard back.
        QObject::connect(&Guide::state(), &GuideState::changed, view, [was = Guide::state().moreOpen()]() mutable {
            const bool open = Guide::state().moreOpen();
            if (was && !open) handBack();
            was = open;
        });
    } else {
        view->rebuild();
    }
    place();
    placing = true;
    if (!window->isVisible()) FloatingWindow::show(window);
    window->raise();
    placing = false;
    const bool typing = Guide::state().moreOpen();
    if (typing && !window->isActiveWindow()) {
        Guide::keepGuidedApp();
        takeKeys(window, true);
        window->activateWindow();
        if (QWidget* field = view->findChild<QWidget*>(QStringLiteral("more"))) field->setFocus();
    } else if (!typing) {
        takeKeys(window, false);
    }
}

void closeBubble()
{
    if (window) window->close();
    window = nullptr;
    view = nullptr;
}

QWidget* askPanel()
{
    return ask;
}

QWidget* bubbleWindow()
{
    return window;
}

GuideBubble* bubble()
{
    return view;
}

}  // namespace GuidePanels
