/*
 * Paints one row by hand: a name on the left, a bar in the middle and the figures on the right.
 * The two text columns have fixed widths, so the bar alone takes up changes in the row's width and
 * bars of equally wide rows start and end their tracks alike.
 */
#include "usage/view/BarRow.h"

#include "usage/TokenDetail.h"
#include "usage/view/UsageStyle.h"

#include <QPainter>

namespace {
constexpr int kName = 220;
constexpr int kFigures = 110;
constexpr int kGap = 8;
constexpr int kBar = 10;
}  // namespace

BarRow::BarRow(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarRow::set(const QString& name, qint64 count, qint64 grand)
{
    m_name = name;
    m_count = count;
    m_grand = grand;
    // Worked out here once rather than at each paint.
    m_figures = TokenDetail::figures(count, grand);
    setToolTip(name);
    update();
}

QSize BarRow::sizeHint() const
{
    return {kName + kFigures + 2 * kGap + 200, std::max(fontMetrics().height(), kBar) + 2};
}

QSize BarRow::minimumSizeHint() const
{
    // Leaves the bar 40 pixels, 386 in all, against 200 and 546 in sizeHint().
    return {kName + kFigures + 2 * kGap + 40, sizeHint().height()};
}

QRectF BarRow::barTrack() const
{
    const double left = kName + kGap;
    // A row 546 wide leaves a track of 200; below 346 the result would be negative, so it is held
    // at 0.
    const double w = std::max(0.0, double(width() - kName - kFigures - 2 * kGap));
    return {left, (height() - kBar) / 2.0, w, double(kBar)};
}

double BarRow::barWidth() const
{
    return TokenDetail::barWidth(barTrack().width(), m_count, m_grand);
}

void BarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, 0, kName, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(m_name, Qt::ElideMiddle, kName));
    const QRectF track = barTrack();
    QColor fill = UsageStyle::accent(this);
    fill.setAlphaF(0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(track.left(), track.top(), barWidth(), track.height()), 3, 3);
    // The caption font is set only now, so the name above is drawn in the widget's own font.
    QFont caption = UsageStyle::font(this, UsageStyle::Text::caption);
    p.setFont(caption);
    p.setPen(UsageStyle::secondary(this));
    p.drawText(QRect(width() - kFigures, 0, kFigures, height()), Qt::AlignRight | Qt::AlignVCenter, m_figures);
}
