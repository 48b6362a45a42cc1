/*
 * Paints one list row from both edges inward: the avatar takes the left, the typing dots or the
 * unread badge the right, and the title gets what is left between them. ChatRowFace::of turns the
 * summary into what is to be shown. `end` carries the right limit from step to step, so the
 * indicator has to be laid out before the title. A selected row is filled with the accent, and the
 * text, dots and badge change colour to stand out on it.
 */
#include "teamchat/view/SlackRow.h"

#include "app/Palette.h"
#include "teamchat/view/RowPaint.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

void SlackRow::paint(QPainter* p, const QRectF& rect, const TeamChatSummary& row, bool selected, const QPalette& palette)
{
    const ChatRowFace f = ChatRowFace::of(row);
    const Palette::Tone tone = Palette::tone(palette);
    const QColor accent = palette.color(QPalette::Highlight);
    const QColor fg = selected ? QColor(Qt::white) : f.strong ? palette.color(QPalette::WindowText) : Palette::secondary(tone);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(rect, 7, 7);
        p->fillPath(shape, accent);
    }
    const QRectF inner = rect.adjusted(10, 0, -10, 0);
    const qreal cy = inner.center().y();
    TeamAvatarView::paint(p, QRectF(inner.left(), cy - 11, 22, 22), row.avatar, selected, tone);
    qreal end = inner.right();
    if (f.slack == ChatRowFace::Indicator::dots) {
        const qreal w = RowPaint::dotsWidth(4);
        RowPaint::dots(p, end - w, cy, 4, selected ? QColor(Qt::white) : accent);
        end -= w + 4;
    } else if (f.slack == ChatRowFace::Indicator::count) {
        const QFont badgeFont = RowPaint::font(11, QFont::Bold);
        QRectF badge = RowPaint::capsuleRect(f.badge, badgeFont, 6, 20, 18);
        // Centred half its width in from `end`, so a wider count grows to the left.
        badge.moveCenter(QPointF(end - badge.width() / 2, cy));
        RowPaint::capsule(p, badge, f.badge, badgeFont, selected ? accent : QColor(Qt::white),
                          selected ? QColor(Qt::white) : accent);
        end = badge.left() - 4;
    }
    const qreal left = inner.left() + 22 + 9;
    const QFont titleFont = RowPaint::font(14, f.strong ? QFont::Bold : QFont::Normal);
    const QFont caption = RowPaint::font(12);
    const qreal vacation = f.vacation ? QFontMetricsF(caption).horizontalAdvance(QStringLiteral("🏖️")) + 9 : 0;
    // A row 200 wide from 0 with a 20 wide badge has its title from 41 to 166, so 125 of room. The
    // floor of 0 keeps a very narrow row from a negative width.
    const qreal room = std::max<qreal>(0, end - left - vacation);
    const QString title = QFontMetricsF(titleFont).elidedText(f.title, Qt::ElideRight, room);
    p->setFont(titleFont);
    p->setPen(fg);
    p->drawText(QRectF(left, rect.top(), room, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    if (f.vacation) {
        p->setFont(caption);
        // Follows the elided title's real width, not `room`, so the mark stays next to a short
        // title.
        p->drawText(QRectF(left + QFontMetricsF(titleFont).horizontalAdvance(title) + 9, rect.top(), vacation, rect.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("🏖️"));
    }
    p->restore();
}
