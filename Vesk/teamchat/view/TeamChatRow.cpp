/*
 * Paints one chat row from a summary, working only from the arguments it is given. The face
 * derived from the summary says which marks appear, and the palette and the selection choose the
 * colours. Both text lines are filled from the right edge inwards: each mark drawn moves a running
 * edge to the left, and the title or preview gets the width that remains. The marks therefore have
 * to be measured before the text they share a line with.
 */
#include "teamchat/view/TeamChatRow.h"

#include "app/Palette.h"
#include "teamchat/view/RowPaint.h"
#include "ui/Symbols.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

using RowPaint::faded;

void TeamChatRow::paint(QPainter* p, const QRectF& rect, const TeamChatSummary& row, bool selected, const QPalette& palette)
{
    const ChatRowFace f = ChatRowFace::of(row);
    const Palette::Tone tone = Palette::tone(palette);
    const QColor accent = palette.color(QPalette::Highlight);
    const QColor primary = selected ? QColor(Qt::white) : palette.color(QPalette::WindowText);
    const QColor secondary = selected ? faded(Qt::white, 0.85) : Palette::secondary(tone);
    // Pairs with the restore() at the end, so the caller's pen, font and render hints come back
    // unchanged.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(rect, 10, 10);
        p->fillPath(shape, accent);
    }
    // With the row's 68 px height this leaves 54 px inside, so the 50 px avatar has 2 px above and
    // below it. In a rect 300 wide starting at 0, the text runs from 8 + 50 + 11 = 69 to 292.
    const QRectF inner = rect.adjusted(8, 7, -8, -7);
    const qreal avatar = 50;
    TeamAvatarView::paint(p, QRectF(inner.left(), inner.center().y() - avatar / 2, avatar, avatar), row.avatar, selected,
                          tone);
    const qreal left = inner.left() + avatar + 11;
    const qreal right = inner.right();

    // First line: title, vacation, then the read mark and the time at the trailing end.
    const QFont titleFont = RowPaint::font(14, QFont::DemiBold);
    const QFont caption = RowPaint::font(12);
    const qreal lineTop = inner.top() + 1;
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    qreal trailing = right;
    if (!f.time.isEmpty()) {
        const qreal w = QFontMetricsF(caption).horizontalAdvance(f.time);
        p->setFont(caption);
        p->setPen(secondary);
        p->drawText(QRectF(trailing - w, lineTop, w, titleHeight), Qt::AlignVCenter | Qt::AlignRight, f.time);
        trailing -= w + 4;
    }
    if (f.doubleCheck) {
        const QColor check = selected ? QColor(Qt::white) : accent;
        // The two ticks are the same symbol drawn 5 px apart, so they overlap. Together they reach
        // 16 px left of the edge, and taking off 20 leaves a 4 px gap before the title.
        Symbols::paint(p, QRectF(trailing - 11, lineTop + titleHeight / 2 - 5, 10, 10), QStringLiteral("checkmark"), check);
        Symbols::paint(p, QRectF(trailing - 16, lineTop + titleHeight / 2 - 5, 10, 10), QStringLiteral("checkmark"), check);
        trailing -= 20;
    }
    qreal titleRoom = trailing - 4 - left;
    const qreal vacationWidth = f.vacation ? QFontMetricsF(caption).horizontalAdvance(QStringLiteral("🏖️")) + 4 : 0;
    titleRoom -= vacationWidth;
    p->setFont(titleFont);
    p->setPen(primary);
    // The room can be negative in a narrow row once the time and marks are taken off, hence the
    // clamp before eliding.
    const QString title = QFontMetricsF(titleFont).elidedText(f.title, Qt::ElideRight, std::max<qreal>(0, titleRoom));
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
    p->drawText(QRectF(left, lineTop, titleRoom, titleHeight), Qt::AlignVCenter | Qt::AlignLeft, title);
    if (f.vacation) {
        p->setFont(caption);
        // Placed after the width of the elided title, not at the end of its room, so the symbol
        // follows a short title directly. Its own width was already taken from titleRoom, so a
        // long title cannot run into it.
        p->drawText(QRectF(left + titleWidth + 4, lineTop, vacationWidth, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                    QStringLiteral("🏖️"));
    }

    // Second line: two lines of preview, then the bell and the badge or pin.
    const qreal second = lineTop + titleHeight + 3;
    qreal end = right;
    const QFont badgeFont = RowPaint::font(12, QFont::DemiBold);
    if (!f.badge.isEmpty()) {
        QRectF badge = RowPaint::capsuleRect(f.badge, badgeFont, 6, 20, 20);
        // Sizing comes first and placing second: moveTopRight() keeps the capsule's size and puts
        // its right edge at the text's end.
        badge.moveTopRight(QPointF(end, second));
        const QColor fill = selected ? QColor(Qt::white) : f.badgeMuted ? faded(Palette::secondary(tone), 0.6) : accent;
        RowPaint::capsule(p, badge, f.badge, badgeFont, selected ? accent : QColor(Qt::white), fill);
        end = badge.left() - 6;
    } else if (f.pin) {
        // The inner save() keeps the 45 degree turn to the pin alone; without it the bell and
        // preview would be drawn rotated too. The origin moves to the middle of the box so that
        // the pin turns in place.
        p->save();
        const QRectF box(end - 12, second + 3, 12, 12);
        p->translate(box.center());
        p->rotate(45);
        Symbols::paint(p, QRectF(-6, -6, 12, 12), QStringLiteral("pin.fill"),
                       selected ? faded(Qt::white, 0.8) : Palette::secondary(tone));
        p->restore();
        end -= 18;
    }
    if (f.bell) {
        Symbols::paint(p, QRectF(end - 12, second + 3, 12, 12), QStringLiteral("bell.slash.fill"),
                       selected ? faded(Qt::white, 0.8) : Palette::secondary(tone));
        end -= 18;
    }
    const QFont previewFont = RowPaint::font(13);
    const QFontMetricsF pm(previewFont);
    // The bell stands left of whichever of badge or pin was drawn. With right at 292, a pin and a
    // bell bring end to 256, and with left at 69 the preview gets 256 - 4 - 69 = 183.
    const qreal width = std::max<qreal>(0, end - 4 - left);
    QColor lineColour = secondary;
    if (f.preview == ChatRowFace::Preview::working) lineColour = selected ? QColor(Qt::white) : accent;
    if (f.preview == ChatRowFace::Preview::empty) lineColour = selected ? faded(Qt::white, 0.8) : Palette::secondary(tone);
    const QString whole = f.prefix + f.text;
    QTextLayout layout(whole, previewFont);
    QTextCharFormat prefixFormat;
    prefixFormat.setForeground(primary);
    QTextCharFormat restFormat;
    restFormat.setForeground(lineColour);
    // The two ranges meet at the end of the prefix and cover the whole string, so these colours
    // apply to all text drawn through the layout.
    layout.setFormats({{0, int(f.prefix.size()), prefixFormat}, {int(f.prefix.size()), int(f.text.size()), restFormat}});
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    int secondStart = -1;
    while (lines < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        if (lines == 1) secondStart = line.textStart();
        y += pm.lineSpacing();
        ++lines;
    }
    layout.endLayout();
    // Text is left over when the second line stops short of the string's end: starting at 40 with
    // 38 characters it ends at 78, so a 120 character preview is cut.
    const bool cut = lines == 2 && layout.lineAt(1).textStart() + layout.lineAt(1).textLength() < whole.size();
    if (!cut) {
        p->setPen(lineColour);
        layout.draw(p, QPointF(left, second));
    } else {
        // The second line ends in an ellipsis: draw the first line as laid out and the rest elided.
        layout.lineAt(0).draw(p, QPointF(left, second));
        const QString rest = whole.mid(secondStart);
        p->setFont(previewFont);
        // drawText() uses one pen for the whole line, so a prefix that reaches into the second
        // line colours all of it.
        p->setPen(secondStart < f.prefix.size() ? primary : lineColour);
        // The y given here is a baseline, so the ascent is added to reach the place where the
        // layout would have put its second line.
        p->drawText(QPointF(left, second + pm.lineSpacing() + pm.ascent()), pm.elidedText(rest, Qt::ElideRight, width));
    }
    p->restore();
}
