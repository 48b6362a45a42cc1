/*
 * Paints one pinned chat without needing a PinTile instance: a painter, a rectangle and the row's
 * summary are enough. The summary is first turned into a ChatRowFace, whose tile indicator selects
 * a count capsule, the three dots or nothing for the avatar's corner. Layers go down in order,
 * selection fill, avatar, indicator, title, so the indicator overlaps the avatar.
 */
#include "teamchat/view/PinTile.h"

#include "app/Palette.h"
#include "teamchat/view/RowPaint.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

void PinTile::paint(QPainter* p, const QRectF& rect, const TeamChatSummary& row, bool selected, const QPalette& palette)
{
    const ChatRowFace f = ChatRowFace::of(row);
    const Palette::Tone tone = Palette::tone(palette);
    const QColor accent = palette.color(QPalette::Highlight);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(rect, 12, 12);
        p->fillPath(shape, accent);
    }
    // In a tile 104 high the avatar spans 8 to 72 and the title starts at 78, leaving 26 for its
    // single line.
    const QRectF avatar(rect.center().x() - 32, rect.top() + 8, 64, 64);
    TeamAvatarView::paint(p, avatar, row.avatar, selected, tone);
    // The corner indicator, nudged 4 right and 2 up from the avatar's top trailing corner.
    const QPointF corner = avatar.topRight() + QPointF(4, -2);
    if (f.tile == ChatRowFace::Indicator::count) {
        const QFont badgeFont = RowPaint::font(11, QFont::Bold);
        QRectF badge = RowPaint::capsuleRect(f.badge, badgeFont, 5, 20, 20);
        badge.moveTopRight(corner);
        RowPaint::capsule(p, badge, f.badge, badgeFont, Qt::white, accent, 2, Palette::background(tone));
    } else if (f.tile == ChatRowFace::Indicator::dots) {
        // Dots of size 4 measure 17.6, so the pill is 27.6 wide; the extra 10 is the 5 on each
        // side that the dots' left + 5 relies on.
        const qreal w = RowPaint::dotsWidth(4) + 10;
        QRectF pill(0, 0, w, 14);
        pill.moveTopRight(corner);
        p->setPen(Qt::NoPen);
        p->setBrush(Palette::background(tone));
        p->drawRoundedRect(pill, 7, 7);
        RowPaint::dots(p, pill.left() + 5, pill.center().y(), 4, accent);
    }
    const QFont titleFont = RowPaint::font(12, f.strong ? QFont::DemiBold : QFont::Normal);
    const qreal room = std::max<qreal>(0, rect.width() - 8);
    p->setFont(titleFont);
    p->setPen(selected ? QColor(Qt::white) : palette.color(QPalette::WindowText));
    p->drawText(QRectF(rect.left() + 4, avatar.bottom() + 6, room, QFontMetricsF(titleFont).height()), Qt::AlignCenter,
                QFontMetricsF(titleFont).elidedText(f.title, Qt::ElideRight, room));
    p->restore();
}
