/*
 * Draws each item of the sessions column by hand, choosing size and drawing from the kind that
 * SessionsItemModel gives for the index. The index itself supplies the text of plain headers.
 * Folder headers, the pinned answers and sessions are looked up in the item model as sections or
 * rows, and nothing is drawn when that lookup gives null. A session's look is worked out afresh by
 * SessionRow::of, both for painting and for its tooltip. Tile placement is shared through
 * tileRect, so the tooltip answers exactly where the tile is drawn.
 */
#include "history/view/SessionsDelegate.h"

#include "app/Palette.h"
#include "base/Time.h"
#include "history/HistoryModel.h"
#include "history/SessionRow.h"
#include "history/view/FolderHeader.h"
#include "history/view/Pill.h"
#include "history/view/PinMark.h"
#include "history/view/SessionsItemModel.h"
#include "ui/IconTile.h"
#include "ui/Symbols.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using Item = SessionsItemModel::Item;

namespace {

// Scales the point size, so the base font must be one set in points: 13 pt gives 11.05 pt. Taking
// the view's font as the base lets the small text follow it.
QFont caption(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 0.85);
    return f;
}

QColor secondary(const QStyleOptionViewItem& option) { return Palette::secondary(Palette::tone(option.palette)); }

// Has to run before the row's content, which is drawn over it. The fill is the highlight colour at
// 22 % opacity, so the text can keep its normal colour instead of the highlighted one.
void paintSelection(QPainter* painter, const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Selected)) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = option.palette.color(QPalette::Highlight);
    fill.setAlphaF(0.22);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(option.rect).adjusted(6, 1, -6, -1), 6, 6);
    painter->restore();
}

}  // namespace

SessionsDelegate::SessionsDelegate(HistoryModel& model, SessionsItemModel& items, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_items(items)
{
    for (const char* name : {"pin.fill", "folder", "text.bubble.fill", "doc.text.fill"}) Symbols::prepare(QString::fromLatin1(name));
}

// QRect::center() rounds down for even heights, and the + 1 makes up for it. In a row at y 0 with
// height 44 the centre is 21, so the tile starts at 10 and covers 10 to 33, leaving 10 pixels
// above and below.
QRect SessionsDelegate::tileRect(const QRect& row)
{
    return QRect(row.left() + 14, row.center().y() - 12 + 1, 24, 24);
}

// Heights follow the view's font, so larger text gets taller rows. The width of 200 is a fixed
// hint that takes no account of the title's length; paintSession cuts text to the real row
// instead.
QSize SessionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int line = option.fontMetrics.height();
    switch (m_items.itemKind(index)) {
    case Item::session:
    // Two lines of text plus 12 pixels, but at least 44: a line height of 15 gives 42 and is
    // raised to 44, while 20 gives 52.
    case Item::pinnedAnswers: return {200, qMax(44, line * 2 + 12)};
    case Item::placeholder: return {200, line + 8};
    case Item::folderHeader: return {200, line + 12};
    default: return {200, line + 14};
    }
}

// The base class's paint is not called for any kind, so selection shows only where a branch paints
// it: on the pinned answers and on sessions.
void SessionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    switch (m_items.itemKind(index)) {
    case Item::pinnedHeader:
    case Item::readingHeader:
    case Item::groupHeader: {
        QFont f = caption(option.font);
        f.setWeight(QFont::DemiBold);
        painter->save();
        painter->setFont(f);
        painter->setPen(secondary(option));
        // Taking 6 pixels off the top before centring moves the text down by 3, nearer to the rows
        // it heads.
        painter->drawText(r.adjusted(14, 6, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
        return;
    }
    case Item::folderHeader: paintFolderHeader(painter, option, index); return;
    case Item::placeholder:
        painter->save();
        painter->setFont(caption(option.font));
        painter->setPen(secondary(option));
        // The words are fixed here because the item's own text is the row's key, which is not
        // meant for reading.
        painter->drawText(r.adjusted(24, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Drag sessions here"));
        painter->restore();
        return;
    case Item::pinnedAnswers: paintPinnedAnswers(painter, option, index); return;
    case Item::session: paintSession(painter, option, index); return;
    }
}

void SessionsDelegate::paintFolderHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SessionsList::Section* section = m_items.section(index);
    if (!section) return;
    // The last value lights the header while the model's drop target is this folder's id, so a
    // change of target needs a repaint to show.
    FolderHeader::paint(painter, option.rect, option.palette, option.font,
                        {section->title, section->count, section->collapsed, m_model.dropTarget() == section->folder.id});
}

void SessionsDelegate::paintPinnedAnswers(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SessionsList::Row* row = m_items.row(index);
    if (!row) return;
    paintSelection(painter, option);
    const QRect tile = tileRect(option.rect);
    IconTile::paintTile(painter, tile, QStringLiteral("pin.fill"), Palette::system(Palette::System::red));
    // QRect::right() is the last pixel inside the tile, so + 9 leaves a gap of 8: a tile over 14
    // to 37 puts the text at 46.
    const int left = tile.right() + 9;
    const QFontMetrics m(option.font);
    const QFont small = caption(option.font);
    // Centres both lines and the 2 pixels between them as one block. With heights 16 and 14 the
    // block is 32, so it starts 16 above the row's centre.
    const int top = option.rect.center().y() - (m.height() + 2 + QFontMetrics(small).height()) / 2;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(left, top, option.rect.right() - left - 8, m.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral("Pinned answers"));
    painter->setFont(small);
    painter->setPen(secondary(option));
    painter->drawText(QRect(left, top + m.height() + 2, option.rect.right() - left - 8, QFontMetrics(small).height()),
                      Qt::AlignLeft | Qt::AlignVCenter, SessionsList::pinnedAnswersLine(row->pinnedAnswers));
    painter->restore();
}

void SessionsDelegate::paintSession(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SessionsList::Row* row = m_items.row(index);
    if (!row) return;
    // Status and time are read at each paint, so whatever depends on them is as fresh as the last
    // repaint.
    const SessionRow look = SessionRow::of(row->session, row->pinned, m_model.status(), Time::now());
    const Palette::Tone tone = Palette::tone(option.palette);
    paintSelection(painter, option);
    const QRect tile = tileRect(option.rect);
    const QColor tileColour = look.tileGray ? Palette::gray(142, 142, tone) : Palette::system(Palette::System::indigo, tone);
    IconTile::paintTile(painter, tile, look.tileSymbol, tileColour);

    const int left = tile.right() + 9;
    // The pin's strip is set aside whether or not a mark is drawn, so the text doesn't shift when
    // a session is pinned.
    const int pinLeft = option.rect.right() - 10 - int(PinMark::width);
    const int right = pinLeft - 4;
    const QFontMetrics m(option.font);
    const QFont small = caption(option.font);
    const QFontMetrics sm(small);
    const int top = option.rect.center().y() - (m.height() + 2 + sm.height()) / 2;

    painter->save();
    // Title, then its pills; the title gives way first.
    qreal pillsWidth = 0;
    for (const QString& p : look.pills) pillsWidth += Pill::size(p, option.font).width() + 4;
    // Pills are measured first and the title gets what remains: with 200 pixels of room and pills
    // of 50 and 30, each with a gap of 4, it gets 112. It is never given less than 20.
    const int titleWidth = qMax(20, int(right - left - pillsWidth));
    const QString title = m.elidedText(look.title, Qt::ElideRight, titleWidth);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(left, top, titleWidth, m.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // Measured from the title as cut, not from titleWidth, so the pills of a short title stand
    // right beside it.
    qreal x = left + m.horizontalAdvance(title) + 4;
    for (const QString& p : look.pills) {
        const QSizeF s = Pill::size(p, option.font);
        x += Pill::paint(painter, QPointF(x, top + (m.height() - s.height()) / 2), p, option.font, secondary(option)) + 4;
    }
    painter->setFont(small);
    painter->setPen(secondary(option));
    painter->drawText(QRect(left, top + m.height() + 2, right - left, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      sm.elidedText(look.detail, Qt::ElideRight, right - left));
    painter->restore();
    PinMark::paint(painter, QRectF(pinLeft, option.rect.top(), PinMark::width, option.rect.height()), look.pinMark);
}

// Tooltips on session rows are handled here in full. Away from the tile, or when there is no text
// for it, an open tooltip is hidden and the event still counts as handled, so the base class shows
// nothing in its place.
bool SessionsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && m_items.itemKind(index) == Item::session) {
        const SessionsList::Row* row = m_items.row(index);
        const SessionRow look = row ? SessionRow::of(row->session, row->pinned, m_model.status(), Time::now()) : SessionRow{};
        if (!look.tileTooltip.isEmpty() && tileRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), look.tileTooltip, view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
