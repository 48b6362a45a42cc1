/*
 * Paints one folder row from left to right: the accent fill while a drag is over it, a triangle,
 * the folder symbol, the elided name, and the count against the right edge. The parts on the left
 * are placed one from the edge of the other, while the count is measured before the name is laid
 * out, so the name gets the space between. Nothing is kept between calls.
 */
#include "history/view/FolderHeader.h"

#include "app/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace FolderHeader {

void paint(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& font, const Look& look)
{
    // Padding 4 points left and right, 2 above and below, inside the row's inset.
    const QRect box = rect.adjusted(8, 2, -8, -2);
    const QColor secondary = Palette::secondary(Palette::tone(palette));
    const QFontMetrics metrics(font);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (look.dropTarget) {
        QColor accent = palette.color(QPalette::Highlight);
        accent.setAlphaF(0.25);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawRoundedRect(QRectF(box), 5, 5);
    }
    const QRectF chevron(box.left() + 4, box.center().y() - 4, 8, 8);
    QPolygonF arrow;
    if (look.collapsed) arrow << chevron.topLeft() << QPointF(chevron.right(), chevron.center().y()) << chevron.bottomLeft();
    else arrow << chevron.topLeft() << chevron.topRight() << QPointF(chevron.center().x(), chevron.bottom());
    painter->setPen(Qt::NoPen);
    painter->setBrush(secondary);
    painter->drawPolygon(arrow);

    const QColor text = palette.color(QPalette::Text);
    const int h = metrics.height();
    const QRectF icon(chevron.right() + 6, box.center().y() - h / 2.0, h, h);
    Symbols::paint(painter, icon, QStringLiteral("folder"), text);
    const QString count = QString::number(look.count);
    const int countWidth = metrics.horizontalAdvance(count);
    const int left = int(icon.right()) + 6;
    // The name gets what the fixed parts leave. In a row 300 wide at x 0 with a font 16 high, the
    // icon ends at 42, so left is 48; a count 14 wide then makes the name 291 - 4 - 14 - 6 - 48 =
    // 219 wide.
    const QRect name(left, box.top(), box.right() - 4 - countWidth - 6 - left, box.height());
    painter->setFont(font);
    painter->setPen(text);
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(look.name, Qt::ElideRight, name.width()));
    painter->setPen(secondary);
    painter->drawText(QRect(box.right() - 4 - countWidth, box.top(), countWidth, box.height()), Qt::AlignRight | Qt::AlignVCenter, count);
    painter->restore();
}

}  // namespace FolderHeader
