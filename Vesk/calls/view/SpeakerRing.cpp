/*
 * Wraps a widget in a margin wide enough for a glow and paints the glow and a ring around it.
 * Callers report the state through set(), which fades both in or out and runs the frame timer.
 * Each paint then asks the level function for the current loudness and turns it into a radius with
 * reach(), so the function must stay callable until the next set().
 */
#include "calls/view/SpeakerRing.h"

#include "app/Palette.h"
#include "base/Time.h"

#include <QPainter>
#include <QTimeZone>
#include <QVariantAnimation>
#include <cmath>

// Speaking goes before thinking. A level of 1 gives 6 + 18 = 24, exactly reachMax, so a higher
// level would be cut off at the widget's edge. Thinking swings between 7.8 and 15 every 2.4 s; at
// t = 0.6 the sine is 1 and the reach 15.
double SpeakerRing::reach(bool active, bool thinking, double level, double t)
{
    double l = 0;
    if (active) l = level;
    else if (thinking) l = 0.3 + 0.2 * std::sin(2 * t * M_PI / 2.4);
    return 6 + 18 * l;
}

double SpeakerRing::now()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return double(reference.msecsTo(Time::now())) / 1000.0;
}

SpeakerRing::SpeakerRing(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content), m_fade(new QVariantAnimation(this))
{
    m_content->setParent(this);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_fade->setDuration(300);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        update();
    });
    // The content's size is read once, here, so it must have its final size before it is handed
    // over.
    const QSize inner = m_content->size();
    setFixedSize(inner + QSize(2 * reachMax, 2 * reachMax));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpeakerRing::set(bool active, bool thinking, std::function<float()> level)
{
    const bool was = m_active || m_thinking;
    m_active = active;
    m_thinking = thinking;
    m_level = std::move(level);
    const bool on = active || thinking;
    // Only a change between idle and not idle fades; going from speaking to thinking does not.
    // Starting from m_shown lets a fade reversed halfway continue without a jump.
    if (on != was) {
        m_fade->stop();
        m_fade->setStartValue(m_shown);
        m_fade->setEndValue(on ? 1.0 : 0.0);
        m_fade->start();
    }
    if (on) m_frames.start();
    else m_frames.stop();
    update();
}

QColor SpeakerRing::colour() const
{
    return m_thinking ? Palette::system(Palette::System::purple) : Palette::system(Palette::System::blue);
}

void SpeakerRing::resizeEvent(QResizeEvent*)
{
    m_content->move((width() - m_content->width()) / 2, (height() - m_content->height()) / 2);
}

void SpeakerRing::paintEvent(QPaintEvent*)
{
    if (m_shown <= 0) return;  // idle: invisible
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = QRectF(m_content->geometry());
    const double level = m_active && m_level ? double(m_level()) : 0.0;
    const double r = reach(m_active, m_thinking, level, now());
    QColor glow = colour();
    glow.setAlphaF(float(0.18 * m_shown));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(content.adjusted(-r, -r, r, r));
    QColor ring = colour();
    ring.setAlphaF(float(0.95 * m_shown));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawEllipse(content.adjusted(-3, -3, 3, 3));
}
