/*
 * Paints one limit window as a line of text over a rounded bar. setWindow() keeps the window and
 * its reset text and asks for a repaint; paintEvent() and tint() then work from what is kept. The
 * size hints and the painting share the bar and gap constants, so the fixed height fits exactly
 * what is drawn.
 */
#include "usage/view/Meter.h"

#include "usage/PlanLimits.h"
#include "usage/UsageFormat.h"
#include "usage/view/UsageStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kMeterBar = 6;
constexpr int kMeterGap = 4;
}  // namespace

Meter::Meter(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Meter::setWindow(const UsageReport::Window& window)
{
    const QString resets = UsageFormat::resets(window);
    // The reset text is compared as well, so new wording for an unchanged window is still painted.
    if (window == m_window && resets == m_resets) return;
    m_window = window;
    m_resets = resets;
    setAccessibleName(window.name);
    update();
}

QColor Meter::tint() const
{
    switch (PlanLimits::tint(m_window.pct)) {
    case PlanLimits::Tint::accent: return UsageStyle::accent(this);
    case PlanLimits::Tint::orange: return UsageStyle::orange(this);
    case PlanLimits::Tint::red: return UsageStyle::red(this);
    }
    // Reached only for a value outside the enum.
    return UsageStyle::accent(this);
}

QSize Meter::sizeHint() const
{
    return {400, fontMetrics().height() + kMeterGap + kMeterBar};
}

QSize Meter::minimumSizeHint() const
{
    return {200, sizeHint().height()};
}

void Meter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int line = fontMetrics().height();
    const QFont digits = font();  // the desktop's sans fonts draw digits of one width
    const QString pct = PlanLimits::percentText(m_window.pct);
    // At least 40 points are kept, so short percentages take the same room from one meter to the
    // next.
    const int pctWidth = std::max(40, QFontMetrics(digits).horizontalAdvance(pct));
    const QRect row(0, 0, width(), line);
    const QRect pctBox(width() - pctWidth, 0, pctWidth, line);
    p.setFont(digits);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(pctBox, Qt::AlignRight | Qt::AlignVCenter, pct);

    QFont medium = font();
    medium.setWeight(QFont::Medium);
    p.setFont(medium);
    // Measured in the medium weight, the one the name is drawn in, since the reset text starts
    // after it.
    const int nameWidth = QFontMetrics(medium).horizontalAdvance(m_window.name);
    p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, m_window.name);
    p.setFont(font());
    p.setPen(UsageStyle::secondary(this));
    // The reset text gets what lies between name and percentage, less 8 points on each side. At a
    // width of 400 with a name of 80 and a percentage of 40, it starts at 88 and is 264 wide. The
    // width stops at 0 when a long name leaves no room.
    const QRect resetsBox(nameWidth + 8, 0, std::max(0, pctBox.left() - 8 - nameWidth - 8), line);
    p.drawText(resetsBox, Qt::AlignRight | Qt::AlignVCenter,
               fontMetrics().elidedText(m_resets, Qt::ElideLeft, resetsBox.width()));

    const QRectF track(0, line + kMeterGap, width(), kMeterBar);
    QColor back = palette().color(QPalette::WindowText);
    back.setAlphaF(0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(track, kMeterBar / 2.0, kMeterBar / 2.0);
    const double f = PlanLimits::fraction(m_window.pct);
    // Nothing is filled at zero. Above it the bar is at least as wide as it is high, so its round
    // ends keep their shape: 1% of 400 would be 4 and is drawn as 6.
    if (f > 0) {
        p.setBrush(tint());
        p.drawRoundedRect(QRectF(track.left(), track.top(), std::max(track.width() * f, double(kMeterBar)), kMeterBar), kMeterBar / 2.0,
                          kMeterBar / 2.0);
    }
}
