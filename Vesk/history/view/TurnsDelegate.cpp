/*
 * Measures and draws the rows of both lists: section headers, turns and pinned answers, told apart
 * by KindRole, with texts and counts read from the item's roles. sizeHint() and paint() share
 * available() and twoLines() and step down the row in the same way: 8 above the text, 3 before the
 * small line, 8 below. A change to one has to be made in the other, or rows get cut off or show
 * gaps.
 */
#include "history/view/TurnsDelegate.h"

#include "app/Palette.h"
#include "history/view/PinMark.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kPad = 12;

QFont turnCaption(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 0.85);
    return f;
}

// Width left for text beside the pin mark, with 4 points between them. When measuring, the option
// may carry no width yet; the view's width is used then, or 300 without a view. The result is
// never below 60.
int available(const QStyleOptionViewItem& option)
{
    const int width = option.rect.width() > 0 ? option.rect.width() : (option.widget ? option.widget->width() : 300);
    return qMax(60, width - 2 * kPad - int(PinMark::width) - 4);
}

// The text cut to at most two lines, the second elided.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    const QFontMetrics m(font);
    // Line breaks become spaces, one for one, so a prompt of several short lines fills the row.
    // The layout's positions are offsets into this flattened text.
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    layout.beginLayout();
    QStringList out;
    while (out.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (out.size() == 1) {
            // The second line is cut from all the remaining text, not from what the layout would
            // put there. The ellipsis therefore appears just when the rest does not fit.
            out << m.elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // The list is never empty, so a row keeps the height of one line.
    if (out.isEmpty()) out << QString();
    return out;
}

}  // namespace

int TurnsDelegate::topHeight(const QStyleOptionViewItem& option, const QString& text, int width) const
{
    return int(twoLines(text, option.font, width).size()) * option.fontMetrics.height();
}

QSize TurnsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Kind kind = Kind(index.data(KindRole).toInt());
    // With a line height of 16 a titled header is 26 high; one without a title shrinks to 2.
    if (kind == Kind::header) return {200, index.data(TopRole).toString().isEmpty() ? 2 : option.fontMetrics.height() + 10};
    const int small = QFontMetrics(turnCaption(option.font)).height();
    // With a line height of 16 and a small line of 14, a prompt on two lines gives 8 + 32 + 3 + 14
    // + 8 = 65.
    return {200, 8 + topHeight(option, index.data(TopRole).toString(), available(option)) + 3 + small + 8};
}

void TurnsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Kind kind = Kind(index.data(KindRole).toInt());
    const Palette::Tone tone = Palette::tone(option.palette);
    const QColor secondary = Palette::secondary(tone);
    const QRect r = option.rect;
    // Each way out of this method has to call restore(), as the view uses the same painter for the
    // next row.
    painter->save();
    if (kind == Kind::header) {
        QFont f = turnCaption(option.font);
        f.setWeight(QFont::DemiBold);
        painter->setFont(f);
        painter->setPen(secondary);
        painter->drawText(r.adjusted(kPad, 2, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(TopRole).toString());
        painter->restore();
        return;
    }
    if (option.state & QStyle::State_Selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        QColor fill = option.palette.color(QPalette::Highlight);
        // A faint fill, so the text can keep its normal colours on a selected row.
        fill.setAlphaF(0.22);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(r).adjusted(6, 1, -6, -1), 6, 6);
    }
    const int width = available(option);
    int y = r.top() + 8;
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    const QStringList lines = twoLines(index.data(TopRole).toString(), option.font, width);
    for (const QString& line : lines) {
        painter->drawText(QRect(r.left() + kPad, y, width, option.fontMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += option.fontMetrics.height();
    }
    PinMark::paint(painter, QRectF(r.right() - kPad - PinMark::width, r.top() + 8 + 2, PinMark::width, option.fontMetrics.height() - 2),
                   index.data(PinRole).toBool());
    y += 3;
    const QFont small = turnCaption(option.font);
    const QFontMetrics sm(small);
    painter->setFont(small);
    painter->setPen(secondary);
    // A pinned answer has the session's title as its small line and none of the figures below.
    if (kind == Kind::pinnedAnswer) {
        painter->drawText(QRect(r.left() + kPad, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          sm.elidedText(index.data(BottomRole).toString(), Qt::ElideRight, width));
        painter->restore();
        return;
    }
    // Time, pictures, tool calls, output tokens, 6 points apart.
    int x = r.left() + kPad;
    // Draws at x and moves x on: a text 40 wide puts the next item 46 further right.
    auto text = [&](const QString& t) {
        painter->drawText(QRect(x, y, sm.horizontalAdvance(t) + 1, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, t);
        x += sm.horizontalAdvance(t) + 6;
    };
    auto symbol = [&](const QString& name) {
        const int side = sm.height() - 3;
        // The symbol is 3 less than the line height, and 1.5 from the top centres it: 14 high
        // gives a side of 11.
        Symbols::paint(painter, QRectF(x, y + 1.5, side, side), name, secondary);
        x += side + 3;
    };
    const QString time = index.data(TimeRole).toString();
    if (!time.isEmpty()) text(time);
    // Counts of zero are left out together with their symbol, and what follows moves left.
    if (const int images = index.data(ImagesRole).toInt(); images > 0) {
        symbol(QStringLiteral("photo"));
        text(QString::number(images));
    }
    if (const qint64 tools = index.data(ToolsRole).toLongLong(); tools >= 1) {
        symbol(QStringLiteral("wrench.and.screwdriver"));
        text(QString::number(tools));
    }
    text(index.data(OutRole).toString());
    painter->restore();
}
