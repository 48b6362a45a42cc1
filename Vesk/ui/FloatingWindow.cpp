#include "ui/FloatingWindow.h"

#include "platform/AppInfo.h"
#include "platform/AppRegistry.h"
#include "platform/Workspaces.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QRegion>
#include <QTransform>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace FloatingWindow {

namespace {

struct Remembered {
    AppRegistry* registry;
    AppRegistry::App app;
};

// The last app other than this one that was in front.
std::optional<Remembered>& lastOther()
{
    static std::optional<Remembered> app;
    return app;
}

void remember(AppRegistry& apps)
{
    const auto front = apps.frontmost();
    if (front && front->pid != QCoreApplication::applicationPid()) lastOther() = Remembered{&apps, *front};
}

// Follows the front app from the first floating window on, so the keyboard can go back to it.
void watchFront()
{
    static QPointer<AppRegistry> watched;
    AppRegistry& apps = AppRegistry::shared();
    if (watched == &apps) return;
    watched = &apps;
    remember(apps);
    QObject::connect(&apps, &AppRegistry::frontmostChanged, &apps, [&apps] { remember(apps); });
}

}  // namespace

Qt::WindowFlags flags(const Style& style)
{
    Qt::WindowFlags f = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (!style.frame) f |= Qt::FramelessWindowHint;
    if (style.outsideManager) f |= Qt::X11BypassWindowManagerHint;
    if (style.clickThrough) f |= Qt::WindowTransparentForInput;
    return f;
}

void prepare(QWidget* window, const Style& style)
{
    window->setWindowFlags(flags(style));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    if (style.translucent) window->setAttribute(Qt::WA_TranslucentBackground);
}

namespace {

// The pixels of `drawn` that count as drawn: faint ones (a tint, a glow) are left out,
// unblended they would show dark and cover what lies below, such as a badge of the
// window under this one. Bits set in the line directly: setPixel checks and detaches
// at every pixel of a whole window.
QRegion solidPart(const QImage& drawn)
{
    QImage bits(drawn.size(), QImage::Format_MonoLSB);
    bits.setColorCount(2);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    bits.fill(0);
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        uchar* out = bits.scanLine(y);
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(line[x]) >= 160) out[x >> 3] |= uchar(1u << (x & 7));
    }
    return QRegion(QBitmap::fromImage(bits));
}

// A region in the image's own pixels, rounded outwards.
QRegion inDevicePixels(const QRegion& logical, qreal ratio)
{
    if (ratio == 1.0) return logical;
    QRegion out;
    for (const QRect& r : logical) {
        const QRectF scaled(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
        out += scaled.toAlignedRect();
    }
    return out;
}

// Paints `widget` into `drawn` at `offset`, within `clip` (window coordinates), then its
// children in their stacking order. A child wholly inside what is drawn solid so far
// can add nothing to the shape (painting over a solid pixel leaves it solid) and is
// not painted: a dock's tiles lie inside its panel, and painting them all only to
// learn the panel's outline was most of the cost of showing it.
void paintShape(QWidget* widget, QImage& drawn, const QPoint& offset, const QRegion& clip, bool root)
{
    QWidget::RenderFlags flags = root ? QWidget::RenderFlags(QWidget::DrawWindowBackground | QWidget::IgnoreMask)
                                      : QWidget::RenderFlags();
    // render() puts the top left of the part it paints at the offset it is given.
    const QRegion part = clip.translated(-offset);
    widget->render(&drawn, offset + part.boundingRect().topLeft(), part, flags);
    std::optional<QRegion> solid;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden()) continue;
        const QRegion inside = clip & QRect(offset + child->pos(), child->size());
        if (inside.isEmpty()) continue;
        if (!solid) solid = solidPart(drawn);
        if ((inDevicePixels(inside, drawn.devicePixelRatio()) - *solid).isEmpty()) continue;
        paintShape(child, drawn, offset + child->pos(), inside, false);
        solid.reset();
    }
}

// The part of the window its drawing covers, leaving out clear and faint pixels.
QRegion drawnArea(QWidget* window)
{
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    const qreal ratio = window->devicePixelRatioF();
    QImage drawn(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    paintShape(window, drawn, QPoint(), QRegion(window->rect()), true);
    QRegion region = solidPart(drawn);
    if (ratio != 1.0) {
        QTransform scale;
        scale.scale(1 / ratio, 1 / ratio);
        region = scale.map(region);
    }
    return region;
}

// Keeps a shaped window's mask to its drawing when its size changes (content that
// grows or shrinks while shown); a shape left at the size it was shown at would cut
// off what grew. Coalesced: several resizes in a turn shape it once.
class MaskFollower : public QObject {
public:
    explicit MaskFollower(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    static MaskFollower* of(QWidget* window)
    {
        for (QObject* child : window->children())
            if (auto* follower = dynamic_cast<MaskFollower*>(child)) return follower;
        return new MaskFollower(window);
    }

    void shape()
    {
        m_window->setMask(drawnArea(m_window));
        m_shapedAt = m_window->size();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize && !m_pending && m_window->isVisible() &&
            static_cast<QResizeEvent*>(event)->size() != m_shapedAt) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                if (m_window->isVisible() && m_window->size() != m_shapedAt) shape();
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    QSize m_shapedAt;
    bool m_pending = false;
};

}  // namespace

void show(QWidget* window)
{
    // The native window first, so the workspace hint is set before it is mapped.
    watchFront();
    window->winId();
    if (!(window->windowFlags() & Qt::X11BypassWindowManagerHint)) Workspaces::shared().showOnAll(window->windowHandle());
    keepShaped(window);
    window->show();
    window->raise();
}

void keepShaped(QWidget* window)
{
    // Without blending, a see-through window's clear parts would show black: shape it
    // to what it draws instead.
    if (window->testAttribute(Qt::WA_TranslucentBackground) && !Workspaces::shared().blendsWindows())
        MaskFollower::of(window)->shape();
}

void handFocusBack()
{
    watchFront();
    AppRegistry& apps = AppRegistry::shared();
    const auto front = apps.frontmost();
    if (!front || front->pid != QCoreApplication::applicationPid()) return;
    const auto before = lastOther();
    if (before && before->registry == &apps && apps.isRunning(before->app.pid)) apps.activate(before->app);
}

}  // namespace FloatingWindow
