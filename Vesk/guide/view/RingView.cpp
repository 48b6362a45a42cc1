/*
 * Draws a pulsing ring with a numbered badge, either as an overlay widget that lets the mouse
 * through or, with paintAll, as many rings on one picture. Both ways take the badge's place from
 * badgeFor, and badgeSides tests collisions with it too, so a change there moves them all
 * together. A widget knows nothing of its neighbours: their badges and the screen's area have to
 * be handed in, in this view's coordinates.
 */
#include "guide/view/RingView.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr double kBadge = 26;
constexpr double kBadgeGap = 3;  // the least room between two badges
constexpr double kRadius = 10;
constexpr double kLine = 4;
constexpr int kPulseMs = 700;

}  // namespace

RingView::RingView(const QRect& frame, double inset, int number, bool right, QWidget* parent)
    : QWidget(parent), m_inset(inset), m_number(number), m_right(right), m_pulse(new QVariantAnimation(this))
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Down and back up, without end: the ring alone fades.
    m_pulse->setDuration(2 * kPulseMs);
    m_pulse->setStartValue(1.0);
    // The low point comes at 700 of the 1400 ms. Equal start and end values let the endless loop
    // begin again without a jump.
    m_pulse->setKeyValueAt(0.5, 0.35);
    m_pulse->setEndValue(1.0);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        // The margin of 12 covers the widest glow stroke, 14 wide and so 7 beyond the ring's edge,
        // and the unclamped badge, which reaches 11 beyond it.
        update(ringRect().adjusted(-12, -12, 12, 12).toAlignedRect());
    });
    m_pulse->start();
}

RingView::~RingView() = default;

const QColor& RingView::ink()
{
    static const QColor red(255, 59, 48);
    return red;
}

QRectF RingView::ringRect() const
{
    return QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
}

QRectF RingView::badgeFor(const QRectF& ring, bool right, double scale, const QRectF& within)
{
    // The centre sits 2 units inside the corner. For a ring starting at (10, 10) at scale 1 it is
    // (12, 12), and the badge spans -1 to 25 both ways; an area starting at 0 would move it to 0
    // to 26.
    const QPointF centre(right ? ring.right() - 2 * scale : ring.left() + 2 * scale, ring.top() + 2 * scale);
    const double size = kBadge * scale;
    QRectF badge(centre.x() - size / 2, centre.y() - size / 2, size, size);
    // std::clamp needs its low bound at or below its high one, so an area smaller than the badge
    // is ignored. The default empty area fails this test too and means no limit.
    if (within.width() >= size && within.height() >= size) {
        badge.moveLeft(std::clamp(badge.left(), within.left(), within.right() - size));
        badge.moveTop(std::clamp(badge.top(), within.top(), within.bottom() - size));
    }
    return badge;
}

QList<bool> RingView::badgeSides(const QList<QRectF>& rings, const QList<bool>& asked, double scale)
{
    QList<bool> sides;
    QList<QRectF> placed;
    const double clear = kBadgeGap * scale;
    const auto meets = [&](const QRectF& badge) {
        for (const QRectF& other : placed)
            if (badge.adjusted(-clear, -clear, clear, clear).intersects(other)) return true;
        return false;
    };
    for (qsizetype i = 0; i < rings.size(); ++i) {
        bool right = asked.value(i, false);
        // The side changes only when that helps; if both corners are taken, the one asked for
        // stays. Two rings on the same 40-wide target, both asking for left: the first badge spans
        // -11 to 15, the second goes right to 25 to 51.
        if (meets(badgeFor(rings[i], right, scale)) && !meets(badgeFor(rings[i], !right, scale))) right = !right;
        sides << right;
        placed << badgeFor(rings[i], right, scale);
    }
    return sides;
}

QRectF RingView::badgeRect() const { return badgeFor(ringRect(), m_right, 1, m_within); }

void RingView::setBadgeWithin(const QRectF& area)
{
    // An unchanged area asks for no repaint, so repeated calls with the same value cost little.
    if (area == m_within) return;
    m_within = area;
    update();
}

void RingView::setOtherBadges(const QList<QRectF>& badges)
{
    if (badges == m_others) return;
    m_others = badges;
    update();
}

namespace {

void paintBadge(QPainter& p, const QRectF& badge, int number)
{
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(RingView::ink());
    // Drawn 1 unit in, so the outline, 2 wide and centred on the edge, stays within the badge's
    // rectangle.
    p.drawEllipse(badge.adjusted(1, 1, -1, -1));
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(badge.x(), badge.y() + 3.5, kBadge, 19), Qt::AlignCenter, QString::number(number));
}

}  // namespace

void RingView::paintAll(QPainter& p, const QList<QRectF>& rings, const QList<bool>& sides, const QList<int>& numbers,
                        double scale)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& r : rings) {
        p.setPen(QPen(ink(), kLine * scale));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, kRadius * scale, kRadius * scale);
    }
    QFont font;
    font.setBold(true);
    // A font's pixel size must be above zero: at scale 0.05 the product would be cut down to 0.
    font.setPixelSize(std::max(1, int(15 * scale)));
    p.setFont(font);
    for (qsizetype i = 0; i < rings.size(); ++i) {
        // A missing side reads as left, and a missing number below as 0.
        const QRectF badge = badgeFor(rings[i], sides.value(i), scale);
        p.setPen(Qt::NoPen);
        p.setBrush(ink());
        p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, QString::number(numbers.value(i)));
    }
    p.restore();
}

void RingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = ringRect();
    QPainterPath path;
    path.addRoundedRect(ring, kRadius, kRadius);

    // The clip and the opacity last until the restore below, so this view's own badge is painted
    // whole and at full strength.
    p.save();
    if (!m_others.isEmpty()) {
        QPainterPath open;
        open.addRect(QRectF(rect()));
        for (const QRectF& badge : std::as_const(m_others)) {
            QPainterPath round;
            round.addEllipse(badge.adjusted(-1.5, -1.5, 1.5, 1.5));
            open = open.subtracted(round);
        }
        p.setClipPath(open);
    }
    p.setOpacity(m_opacity);
    // The glow: wider, fainter strokes under the line.
    for (int i = 4; i >= 1; --i) {
        QColor glow = ink();
        // From 14 wide at alpha 0.096 (i = 4) to 6.5 wide at 0.384 (i = 1): the strokes overlap
        // and grow denser towards the line.
        glow.setAlphaF(0.8f * 0.12f * float(5 - i));
        p.setPen(QPen(glow, kLine + 2.5 * i, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    QColor fill = ink();
    fill.setAlphaF(0.08f);
    p.setBrush(fill);
    p.setPen(QPen(ink(), kLine));
    p.drawPath(path);
    p.restore();

    paintBadge(p, badgeRect(), m_number);
}
