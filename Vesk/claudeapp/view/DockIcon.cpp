/*
 * Draws the program's icon as a square widget with a glow around it and, at its top right corner,
 * a count badge or a working dot. set() stores the size, phase and counts, updates the two child
 * widgets, fixes the widget's size and has place() move the children. paintEvent() later reads the
 * stored values to draw the glow and the picture. One helper works out the margin from the size,
 * so layout, size hint and painting agree on where the icon sits.
 */
#include "claudeapp/view/DockIcon.h"

#include "claudeapp/DockFaces.h"
#include "claudeapp/view/AgentDot.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// Room around the icon for its glow.
int margin(double size) { return int(std::ceil(DockFaces::iconMetrics(size).shadowRadius)); }
}  // namespace

DockIcon::DockIcon(double size, VoiceAgent::Phase phase, int unread, bool working, QWidget* parent)
    : QWidget(parent), m_size(size), m_phase(phase), m_unread(unread), m_working(working),
      m_icon(QApplication::windowIcon()), m_badge(new QLabel(this)), m_dot(new AgentDot(true, 0, this))
{
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setToolTip(DockFaces::badgeTip);
    set(size, phase, unread, working);
}

void DockIcon::setPicture(const QIcon& icon)
{
    m_icon = icon;
    update();
}

// The text goes in before place(), which sizes the badge to it. Once styled, the badge is styled
// again on later calls, so its font and corners follow a new size.
void DockIcon::set(double size, VoiceAgent::Phase phase, int unread, bool working)
{
    m_size = size;
    m_phase = phase;
    m_unread = unread;
    m_working = working;
    const auto metrics = DockFaces::iconMetrics(size);
    const auto mark = DockFaces::mark(unread, working);
    // Styled once it first shows: a style sheet loads the style-sheet machinery for the
    // whole program, and most docks never show a badge.
    if (mark == DockFaces::Mark::unread || !m_badge->styleSheet().isEmpty()) styleBadge(metrics);
    m_badge->setText(DockFaces::badgeText(unread));
    m_badge->setVisible(mark == DockFaces::Mark::unread);
    m_dot->setVisible(mark == DockFaces::Mark::working);
    setFixedSize(sizeHint());
    place();
    update();
}

void DockIcon::styleBadge(const DockFaces::IconMetrics& metrics)
{
    QFont font = this->font();
    font.setPixelSize(std::max(1, int(std::lround(metrics.badgeFont))));
    font.setWeight(QFont::DemiBold);
    m_badge->setFont(font);
    // Half the height as the corner radius gives round ends: a minimum of 17.2 makes h 18 and the
    // radius 9.
    const int h = int(std::ceil(metrics.badgeMinimum));
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: %2px; padding: 0 %3px; }")
                               .arg(DockFaces::badgeColor.name())
                               .arg(h / 2)
                               .arg(int(std::lround(metrics.badgeInset))));
    m_badge->setMinimumSize(h, h);
    m_badge->setFixedHeight(h);
}

void DockIcon::place()
{
    const int m = margin(m_size);
    const QRect icon(m, m, int(std::lround(m_size)), int(std::lround(m_size)));
    m_badge->adjustSize();
    // QRect::right() is the last column inside, one short of the edge: with x 10 and width 56 it
    // is 65, and the edge is 66.
    m_badge->move(icon.right() + 1 - m_badge->width(), icon.top());
    const int inset = int(std::lround(DockFaces::iconMetrics(m_size).dotInset));
    m_dot->move(icon.right() + 1 - inset - AgentDot::side, icon.top() + inset);
}

// isHidden() asks about the badge itself; isVisible() would also be false while its window is not
// shown.
bool DockIcon::badgeShown() const { return !m_badge->isHidden(); }
QString DockIcon::badgeText() const { return m_badge->text(); }
bool DockIcon::dotShown() const { return !m_dot->isHidden(); }

QSize DockIcon::sizeHint() const
{
    const int side = int(std::lround(m_size)) + 2 * margin(m_size);
    return {side, side};
}

void DockIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto metrics = DockFaces::iconMetrics(m_size);
    const int m = margin(m_size);
    const QRectF box(m, m, m_size, m_size);
    const QColor glow = DockFaces::glow(m_phase, palette().color(QPalette::Highlight));
    if (glow.alpha() > 0) {
        // A soft glow: rings fading out to the shadow's radius.
        const int steps = std::max(1, int(metrics.shadowRadius));
        // From the widest ring inwards, so the layers add up towards the icon. With 4 steps the
        // outermost gets a quarter of the 0.18 share, 0.045, and the innermost all of it.
        for (int i = steps; i >= 1; --i) {
            QColor c = glow;
            c.setAlphaF(glow.alphaF() * 0.18f * float(steps - i + 1) / float(steps));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            const double grow = metrics.shadowRadius * i / steps;
            p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), metrics.cornerRadius + grow, metrics.cornerRadius + grow);
        }
    }
    const QSize px = (box.size() * devicePixelRatioF()).toSize();
    const QPixmap picture = m_icon.isNull() ? QPixmap() : m_icon.pixmap(px);
    if (!picture.isNull()) {
        p.drawPixmap(box, picture, QRectF(picture.rect()));
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(142, 142, 147));
    p.drawRoundedRect(box, metrics.cornerRadius, metrics.cornerRadius);
}
