/*
 * Shows one widget inside a graphics view and scales the view's transform, so the widget keeps its
 * natural size at any zoom. The scale on screen is a product: the base, derived from the stored
 * setting, times the live pinch, which goes back to 1 when a gesture ends. Input arrives through
 * an event filter on the viewport; a gesture moves the live factor until endPinch() folds it into
 * the setting, while the buttons write the setting directly. Both ways lead to apply(), which
 * updates the transform and the controls together.
 */
#include "fleet/view/Zoomable.h"

#include "app/Palette.h"
#include "fleet/ZoomLive.h"
#include "fleet/ZoomScale.h"
#include "platform/Defaults.h"
#include "ui/PaletteFollow.h"
#include "ui/Symbols.h"

#include <QGestureEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

namespace {

// The row of controls over the top-trailing corner, on a rounded plate.
class ControlsPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The rectangle is drawn in by half a pixel on each side so the one-pixel outline lies wholly
    // inside the widget instead of being half clipped. The fill comes first, or it would cover the
    // outline's inner half.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.92);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, fill);
        p.setPen(QPen(Palette::edge(Palette::tone(palette())), 1));
        p.drawPath(shape);
    }
};

// One wheel notch zooms by this much; a pause this long ends the gesture.
constexpr double notch = 1.1;
constexpr int wheelPauseMs = 300;
// Pinch steps smaller than this are not shown.
constexpr double minimumChange = 0.01;

}  // namespace

Zoomable::Zoomable(QSizeF size, Defaults& defaults, SettingKey<double> key, QWidget* content, QWidget* parent)
    : QWidget(parent), m_size(size), m_defaults(defaults), m_key(std::move(key)), m_live(new ZoomLive(this)),
      m_content(content)
{
    setObjectName(QStringLiteral("zoomable"));
    auto* scene = new QGraphicsScene(this);
    // Sized before it is embedded, so the proxy starts with the chart's bounds. toSize() rounds to
    // whole pixels while the scene rectangle keeps the fraction: 640.4 high gives a widget of 640
    // in a scene of 640.4.
    m_content->setFixedSize(m_size.toSize());
    QGraphicsProxyWidget* proxy = scene->addWidget(m_content);
    proxy->setPos(0, 0);
    scene->setSceneRect(QRectF(QPointF(0, 0), m_size));
    m_view = new QGraphicsView(scene, this);
    m_view->setObjectName(QStringLiteral("canvas"));
    // A picture to click, not a stop of Tab's: the charts in it answer no key, and a
    // view that took the keyboard would hand Tab round the scene's items for good.
    // The zoom buttons over it are the keyboard's.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->viewport()->setFocusPolicy(Qt::NoFocus);
    m_view->setAccessibleName(QStringLiteral("Fleet chart"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    m_view->setBackgroundBrush(Qt::NoBrush);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->viewport()->grabGesture(Qt::PinchGesture);
    // A scroll area gets its wheel and gesture events on the viewport, so the filter sits there
    // and not on the view.
    m_view->viewport()->installEventFilter(this);

    m_controls = new ControlsPlate(this);
    m_controls->setObjectName(QStringLiteral("zoomControls"));
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    auto button = [&](const QString& symbol, const QString& help, const char* name) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        // Drawn in the button's text colour, again when the appearance changes.
        PaletteFollow::follow(b, [b, symbol] { b->setIcon(Symbols::icon(symbol, b->palette().color(QPalette::ButtonText), 14)); });
        b->setIconSize(QSize(14, 14));
        b->setToolTip(help);
        b->setAccessibleName(help);
        return b;
    };
    m_out = button(QStringLiteral("minus.magnifyingglass"), QStringLiteral("Zoom out"), "zoomOut");
    m_percent = new QLabel;
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setFixedWidth(40);
    m_percent->setAlignment(Qt::AlignCenter);
    QFont caption = m_percent->font();
    // 85 % of the normal size but not under 7 points: 10 gives 8.5, while 8 would give 6.8 and
    // gets 7. A font sized in pixels reports -1 and gets 7 too.
    caption.setPointSizeF(std::max(7.0, caption.pointSizeF() * 0.85));
    caption.setStyleHint(QFont::Monospace);
    caption.setFamilies({QStringLiteral("monospace")});
    m_percent->setFont(caption);
    m_in = button(QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom in"), "zoomIn");
    m_fit = new QToolButton;
    m_fit->setObjectName(QStringLiteral("fit"));
    m_fit->setAutoRaise(true);
    m_fit->setToolTip(QStringLiteral("Shrink the whole diagram to the window"));
    for (QWidget* w : {static_cast<QWidget*>(m_out), static_cast<QWidget*>(m_percent), static_cast<QWidget*>(m_in),
                       static_cast<QWidget*>(m_fit)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    // Steps start from base(), not from the stored value: while the chart is fitted that value is
    // 0, which is no scale to step from.
    connect(m_out, &QToolButton::clicked, this, [this] { store(ZoomScale::zoomOut(base())); });
    connect(m_in, &QToolButton::clicked, this, [this] { store(ZoomScale::zoomIn(base())); });
    connect(m_fit, &QToolButton::clicked, this, [this] { store(0); });

    m_wheelEnd = new QTimer(this);
    m_wheelEnd->setSingleShot(true);
    m_wheelEnd->setInterval(wheelPauseMs);
    connect(m_wheelEnd, &QTimer::timeout, this, &Zoomable::endPinch);

    connect(m_live, &ZoomLive::pinchChanged, this, &Zoomable::apply);
    // store() relies on this watch to redraw; it does not call apply() itself.
    m_defaults.watch(m_key, this, [this](double) { apply(); });
    apply();
}

void Zoomable::setChartSize(QSizeF size)
{
    if (size == m_size) return;
    m_size = size;
    m_content->setFixedSize(m_size.toSize());
    if (QGraphicsProxyWidget* proxy = m_content->graphicsProxyWidget()) {
        // The proxy keeps the bounds the chart had when it was embedded.
        proxy->setMinimumSize(m_size);
        proxy->setMaximumSize(m_size);
        proxy->resize(m_size);
    }
    m_view->scene()->setSceneRect(QRectF(QPointF(0, 0), m_size));
    // The fitted scale depends on the chart's size, so it is worked out again although the stored
    // zoom is the same.
    apply();
}

double Zoomable::zoom() const { return m_defaults.get(m_key); }

double Zoomable::base() const { return ZoomScale::base(zoom(), m_size, QSizeF(size())); }

double Zoomable::shown() const { return base() * m_live->pinch(); }

void Zoomable::store(double zoom) { m_defaults.set(m_key, zoom); }

void Zoomable::pinchTo(double magnification)
{
    // Measured against the last magnification shown, not the last received, so small steps add up:
    // from 1, the values 1.004 and 1.008 are skipped and 1.012 is shown.
    if (std::abs(magnification - m_live->pinch()) < minimumChange) return;
    m_live->setPinch(magnification);
}

// Ends pinches and wheel zooms alike. What is stored builds on the magnification last shown, so a
// remainder under the threshold of pinchTo() is dropped. Stopping the timer keeps a pending wheel
// pause from ending the gesture a second time.
void Zoomable::endPinch()
{
    const double magnification = m_live->pinch();
    m_wheel = 1;
    m_wheelEnd->stop();
    // The base is read before the pinch is reset, while the view still shows it.
    const double stored = ZoomScale::pinched(base(), magnification);
    m_live->setPinch(1);
    store(stored);
}

void Zoomable::apply()
{
    const double scale = shown();
    m_view->setTransform(QTransform::fromScale(scale, scale));
    const double z = zoom();
    // The percentage follows the pinch as it goes, while the fit button follows the stored zoom
    // and so waits for the gesture's end.
    m_percent->setText(ZoomScale::percent(scale));
    m_fit->setText(ZoomScale::fitTitle(z));
    m_fit->setEnabled(ZoomScale::fitEnabled(z));
    // A new title on the fit button can change the row's width, so the row is resized before it is
    // placed by its right edge: 150 wide in a widget of 800, it starts at 642.
    m_controls->adjustSize();
    m_controls->move(width() - m_controls->width() - 8, 8);
    m_controls->raise();
}

void Zoomable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    apply();
}

bool Zoomable::eventFilter(QObject* watched, QEvent* event)
{
    // True swallows the event. What gesture() turns down goes on to the view, so a wheel without
    // Ctrl still scrolls.
    if (watched == m_view->viewport() && gesture(event)) return true;
    return QWidget::eventFilter(watched, event);
}

bool Zoomable::gesture(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Gesture: {
        auto* pinch = static_cast<QPinchGesture*>(static_cast<QGestureEvent*>(event)->gesture(Qt::PinchGesture));
        if (!pinch) return false;
        // The total factor counts from the start of the pinch, so it needs no building up in
        // m_wheel as the touchpad steps below do.
        pinchTo(pinch->totalScaleFactor());
        if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled) endPinch();
        event->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        // A touchpad pinch as the desktop delivers it: steps of relative change.
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::BeginNativeGesture) {
            m_wheel = 1;
            return true;
        }
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            m_wheel *= 1 + native->value();
            pinchTo(m_wheel);
            return true;
        }
        if (native->gestureType() == Qt::EndNativeGesture) {
            endPinch();
            return true;
        }
        return false;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
        // 120 units are one notch: two notches up give 1.21, one down about 0.91, and finer wheels
        // give fractions of a notch. This skips the threshold of pinchTo(), so even a tiny turn is
        // passed on.
        m_wheel *= std::pow(notch, wheel->angleDelta().y() / 120.0);
        m_live->setPinch(m_wheel);
        // A pause ends it the way a pinch ends.
        m_wheelEnd->start();
        return true;
    }
    default:
        return false;
    }
}
