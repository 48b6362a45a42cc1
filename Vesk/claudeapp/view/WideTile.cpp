/*
 * Paints a dock button by hand around one child widget, the icon. The title and subtitle are drawn
 * on each paint, and the subtitle's font and cut text are worked out afresh from the current text,
 * so setSubtitle needs only a repaint.
 */
#include "claudeapp/view/WideTile.h"

#include "app/Palette.h"
#include "ui/IconTile.h"
#include "ui/Panel.h"

#include <QPainter>

WideTile::WideTile(const QString& icon, const QColor& tint, const QString& title, const QString& help,
                   std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_icon(new IconTile(icon, tint, 30, std::nullopt, this)), m_title(title)
{
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    setToolTip(help);
    setAccessibleName(title);
    // Presses on the icon go straight to the button, whatever the child does with mouse events.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->move(12, (height - 30) / 2);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void WideTile::setSubtitle(const QString& subtitle)
{
    if (subtitle == m_subtitle) return;
    m_subtitle = subtitle;
    update();
}

QFont WideTile::subtitleFont() const
{
    QFont caption = font();
    const double base = font().pointSizeF() * 0.85;
    caption.setPointSizeF(base);
    // A line that says what the tile does reads better a little smaller than cut.
    for (double size = base; size >= base * 0.8; size -= base * 0.05) {
        caption.setPointSizeF(size);
        if (QFontMetricsF(caption).horizontalAdvance(m_subtitle) <= textRoom) return caption;
    }
    // Repeated subtraction can step just past the floor without trying it, so the floor is set
    // outright: with a 10-point font the base is 8.5 and the floor 6.8.
    caption.setPointSizeF(base * 0.8);
    return caption;
}

QString WideTile::shownSubtitle() const
{
    return QFontMetricsF(subtitleFont()).elidedText(m_subtitle, Qt::ElideRight, textRoom);
}

void WideTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::fill();
    if (isDown()) fill = fill.darker(110);
    Panel::paint(p, QRectF(rect()), 12, fill);
    QFont title = font();
    title.setWeight(QFont::Medium);
    const QFont caption = subtitleFont();
    const QFontMetricsF tm(title);
    const QFontMetricsF cm(caption);
    const double x = 12 + 30 + 10;
    const double room = textRoom;
    // Centres both lines and the 1-pixel gap as one block: heights of 16 and 13 give (48 - 16 - 1
    // - 13) / 2 = 9.
    const double top = (height - tm.height() - 1 - cm.height()) / 2;
    p.setFont(title);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(x, top, room, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, tm.elidedText(m_title, Qt::ElideRight, room));
    p.setFont(caption);
    p.setPen(Palette::secondary());
    p.drawText(QRectF(x, top + tm.height() + 1, room, cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               shownSubtitle());
}
