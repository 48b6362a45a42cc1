#include "claudeapp/view/SelectionView.h"

#include "platform/Workspaces.h"
#include "ui/FloatingWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {

constexpr double kGrow = 160;
constexpr double kSmallestStroke = 10;
constexpr double kSmallestArea = 4;

// A view rectangle (top-left origin) on its screen, in the design's convention.
QRectF toScreen(const QRectF& r, const QSizeF& size, const QRectF& frame)
{
    return QRectF(frame.x() + r.x(), frame.y() + (size.height() - (r.y() + r.height())), r.width(), r.height());
}

class DimLayer final : public Highlighter::Layer {
public:
    explicit DimLayer(SelectionView* view) : m_view(view) {}
    ~DimLayer() override { orderOut(); }
    std::optional<QRectF> drawn() const override { return m_view ? m_view->drawn() : std::nullopt; }
    void setInkOnly() override
    {
        if (m_view) m_view->setInkOnly(true);
    }
    void letGo(QPoint at) override
    {
        // Ending the selection may destroy this layer: nothing of it is touched after.
        if (QPointer<SelectionView> view = m_view) view->letGo(at);
    }
    void orderOut() override
    {
        if (!m_view) return;
        m_view->hide();
        // A layer may end from inside its own mouse handler.
        m_view->deleteLater();
        m_view.clear();
    }

private:
    QPointer<SelectionView> m_view;
};

}  // namespace

SelectionView::SelectionView(Mode mode, const QString& hint, bool holdToFinish, const QRectF& frame, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_hint(hint), m_holdToFinish(holdToFinish), m_frame(frame)
{
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
}

QColor SelectionView::ink() { return QColor(255, 45, 85); }

void SelectionView::setInkOnly(bool on)
{
    if (on == m_inkOnly) return;
    m_inkOnly = on;
    update();
}

std::optional<QRectF> SelectionView::drawn() const
{
    return drawn(m_mode, m_start, m_current, m_path.isEmpty() ? QRectF() : m_path.boundingRect(), size(), m_frame,
                 isWindow());
}

std::optional<QRectF> SelectionView::drawn(Mode mode, const std::optional<QPointF>& start,
                                           const std::optional<QPointF>& current, const QRectF& pathBounds,
                                           const QSizeF& size, const QRectF& frame, bool hasWindow)
{
    if (!hasWindow) return std::nullopt;
    if (mode == Mode::draw) {
        const QRectF b = pathBounds;
        if (!(b.width() > kSmallestStroke || b.height() > kSmallestStroke)) return std::nullopt;
        const QRectF grown = b.adjusted(-kGrow, -kGrow, kGrow, kGrow).intersected(QRectF(QPointF(), size));
        return toScreen(grown, size, frame);
    }
    if (!start || !current) return std::nullopt;
    const QRectF r(std::min(start->x(), current->x()), std::min(start->y(), current->y()),
                   std::abs(start->x() - current->x()), std::abs(start->y() - current->y()));
    if (!(r.width() > kSmallestArea && r.height() > kSmallestArea)) return std::nullopt;
    return toScreen(r, size, frame);
}

void SelectionView::mousePressEvent(QMouseEvent* event)
{
    m_start = m_current = event->position();
    m_released = false;
    if (m_mode == Mode::draw) m_path.moveTo(event->position());
    onStart();
    update();
}

void SelectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_start || m_released) return;
    m_current = event->position();
    if (m_mode == Mode::draw) m_path.lineTo(event->position());
    update();
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_start || m_released) return;
    release(event->position());
}

void SelectionView::letGo(QPoint global)
{
    if (!m_start || m_released) return;
    release(mapFromGlobal(QPointF(global)));
}

void SelectionView::release(const QPointF& at)
{
    m_released = true;
    m_current = at;
    if (m_mode == Mode::draw) m_path.lineTo(at);
    update();
    if (m_holdToFinish) return;
    onDone(drawn());
}

void SelectionView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_backdrop.isNull()) p.drawPixmap(rect(), m_backdrop);
    if (!m_inkOnly) p.fillRect(rect(), QColor(0, 0, 0, 51));
    if (m_mode == Mode::draw) {
        p.setPen(QPen(ink(), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(m_path);
    } else if (m_start && m_current) {
        const QRectF r = QRectF(*m_start, *m_current).normalized();
        const QColor blue(0, 122, 255);
        if (!m_backdrop.isNull()) {
            p.drawPixmap(r, m_backdrop, r);
        } else {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(r, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        QColor fill = blue;
        fill.setAlphaF(0.12);
        p.fillRect(r, fill);
        p.setPen(QPen(blue, 2));
        p.drawRect(r);
    }
    if (!m_start) {
        QFont font = p.font();
        font.setPointSizeF(15);
        font.setWeight(QFont::Medium);
        p.setFont(font);
        p.setPen(Qt::white);
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(m_hint);
        const double h = metrics.height();
        p.drawText(QRectF(width() / 2.0 - w / 2, 80 - h, w + 1, h), Qt::AlignLeft | Qt::AlignBottom, m_hint);
    }
}

Highlighter::LayerMaker SelectionView::maker()
{
    return [](const Highlighter::LayerPlan& plan) -> std::unique_ptr<Highlighter::Layer> {
        auto* view = new SelectionView(plan.mode, plan.hint, plan.holdToFinish, plan.frame);
        view->onStart = plan.onStart;
        view->onDone = plan.onDone;
        // Where nothing blends a see-through window, the dim is drawn over a
        // picture of the screen taken just before.
        const bool blends = Workspaces::shared().blendsWindows();
        FloatingWindow::prepare(view, {false, true, false, blends});
        if (!blends) {
            for (QScreen* screen : QGuiApplication::screens()) {
                if (screen->geometry() != plan.screen) continue;
                view->setBackdrop(screen->grabWindow(0));
            }
        }
        view->setGeometry(plan.screen);
        // A dialog that blocks the rest of the program (an alert waiting for an
        // answer) must not keep the press from the dim: the first layer is modal
        // itself, above whatever modal is up, and the other screens' layers are
        // its transients, which it does not block. Only then: a modal layer is
        // handed the focus each time another window of ours loses it, which a
        // window that never takes the keyboard refuses with a warning.
        static QPointer<SelectionView> modalLayer;
        view->winId();
        if (modalLayer && modalLayer->isVisible() && modalLayer->windowHandle()) {
            view->windowHandle()->setTransientParent(modalLayer->windowHandle());
        } else if (QGuiApplication::modalWindow()) {
            view->setWindowModality(Qt::ApplicationModal);
            modalLayer = view;
        }
        FloatingWindow::show(view);
        return std::make_unique<DimLayer>(view);
    };
}
