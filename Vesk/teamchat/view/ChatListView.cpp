/*
 * Shows the chat list and turns clicks into changes of the window's state. Any change to the rows,
 * selection, search or look runs refresh, which rebuilds the items and hands them to the model;
 * the delegate then sizes and paints each item straight from that model. Clicks do not touch the
 * items themselves: they fold a section or open a chat in the state, and the view follows through
 * the same signals.
 */
#include "teamchat/view/ChatListView.h"

#include "app/Palette.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/PinTile.h"
#include "teamchat/view/RowPaint.h"
#include "teamchat/view/SlackRow.h"
#include "teamchat/view/TeamChatRow.h"
#include "ui/Symbols.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <utility>
#include <QStyledItemDelegate>

namespace {

using Item = TeamChatList::Item;

// Space above, the text band and space below. The header's painting insets its rectangle by the
// same 12 and 4, so the two must change together.
constexpr int headerHeight = 12 + 16 + 4;
// The first 40 are the space above the text, which painting skips again.
constexpr int emptyHeight = 40 + 20;

// Where tile `column` of a line of tiles lies.
QRectF tileRect(const QRect& line, int column)
{
    const qreal inner = line.width() - 20;
    const qreal w = (inner - 4 * (TeamChatList::tileColumns - 1)) / TeamChatList::tileColumns;
    return QRectF(line.left() + 10 + column * (w + 4), line.top(), w, PinTile::height);
}

// Keeps no state of its own: items, style and selection are read from the view at each call, so
// they must be up to date before the view lays out or paints.
class Delegate : public QStyledItemDelegate {
public:
    Delegate(ChatListView* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const Item& item = m_view->model().item(index.row());
        const TeamListStyle style = m_view->style();
        switch (item.kind) {
        case Item::Kind::tiles: return QSize(100, PinTile::height + 6);
        case Item::Kind::header: return QSize(100, headerHeight + (style == TeamListStyle::sections ? 2 : 0));
        case Item::Kind::empty: return QSize(100, emptyHeight);
        case Item::Kind::row:
            // The 2 added to a message row are the gap below it, which painting takes off again.
            return style == TeamListStyle::slack ? QSize(100, SlackRow::height) : QSize(100, TeamChatRow::height + 2);
        }
        return {};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ChatListModel& model = m_view->model();
        const Item& item = model.item(index.row());
        const QPalette& palette = m_view->palette();
        const Palette::Tone tone = Palette::tone(palette);
        const QRect r = option.rect;
        const auto selected = [&](const TeamChatSummary& row) { return model.selected() == row.id; };
        switch (item.kind) {
        case Item::Kind::tiles:
            for (int i = 0; i < item.rows.size(); ++i)
                PinTile::paint(p, tileRect(r, i), item.rows[i], selected(item.rows[i]), palette);
            break;
        case Item::Kind::row: {
            // Relies on a row item holding at least one summary.
            const TeamChatSummary& row = item.rows.first();
            if (m_view->style() == TeamListStyle::slack)
                SlackRow::paint(p, QRectF(r.adjusted(8, 0, -8, 0)), row, selected(row), palette);
            else
                TeamChatRow::paint(p, QRectF(r.adjusted(8, 0, -8, -2)), row, selected(row), palette);
            break;
        }
        case Item::Kind::header: {
            // The painter is shared with the items painted next, so the font and pen set here must
            // not leak into them.
            p->save();
            const QColor colour = Palette::secondary(tone);
            // The sections style adds 2 to the height and takes 2 more off here, so the text band
            // stays 16 high either way: 32 - 12 - 4 and 34 - 12 - 6.
            const QRectF inner = QRectF(r).adjusted(16, 12, -16, -4 - (m_view->style() == TeamListStyle::sections ? 2 : 0));
            Symbols::paint(p, QRectF(inner.left(), inner.center().y() - 5, 12, 10),
                           item.collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"), colour);
            p->setFont(RowPaint::font(13, QFont::DemiBold));
            p->setPen(colour);
            p->drawText(inner.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, item.section);
            // An open section shows no total of its own; the count appears only once its rows are
            // folded away.
            if (item.collapsed && item.unread > 0) {
                const QFont f = RowPaint::font(11, QFont::Bold);
                const QString n = QString::number(item.unread);
                QRectF badge = RowPaint::capsuleRect(n, f, 5, 16, 16);
                // Centring half the badge's width in from the right puts its right edge on the
                // margin, however many digits it has.
                badge.moveCenter(QPointF(inner.right() - badge.width() / 2, inner.center().y()));
                RowPaint::capsule(p, badge, n, f, Qt::white, palette.color(QPalette::Highlight));
            }
            p->restore();
            break;
        }
        case Item::Kind::empty:
            p->save();
            p->setFont(RowPaint::font(13));
            p->setPen(Palette::secondary(tone));
            p->drawText(QRectF(r).adjusted(8, 40, -8, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item.text);
            p->restore();
            break;
        }
    }

private:
    ChatListView* m_view;
};

}  // namespace

ChatListView::ChatListView(TeamChatList& list, TeamChatState& state, QWidget* parent)
    : QListView(parent), m_list(list), m_state(state)
{
    setModel(&m_model);
    // The view does not take ownership of a delegate set this way; being its child is what gets it
    // deleted.
    setItemDelegate(new Delegate(this));
    setFrameShape(QFrame::NoFrame);
    // Qt's own selection stays off because the highlighted chat comes from the window's state,
    // through setSelected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // The column's own colour shows through; only the base role is set, so light and dark still follow the parent.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, 8);
    connect(&list, &TeamChatList::rowsChanged, this, &ChatListView::refresh);
    connect(&state, &TeamChatState::selectionChanged, this, &ChatListView::refresh);
    connect(&state, &TeamChatState::searchChanged, this, &ChatListView::refresh);
    connect(&state.look(), &TeamChatLook::changed, this, &ChatListView::refresh);
    // The signals report only later changes, so the first fill is done by hand.
    refresh();
}

void ChatListView::refresh()
{
    const TeamListStyle style = m_state.look().listStyle();
    if (style != m_style) {
        // Must be set before any items go in, as the delegate reads the style to size them.
        m_style = style;
        m_model.setItems({});  // every row changes its look and height
    }
    m_model.setItems(TeamChatList::build(m_list.rows(), m_state.search(), m_state.look().pins(), m_state.look().collapsed(), m_style));
    // The rows' times are worded as they are painted: a new clock style repaints them.
    if (std::exchange(m_words, m_state.look().wordsTick()) != m_state.look().wordsTick()) viewport()->update();
    const auto selected = m_state.selected();
    // A selected chat that isSelected turns down is passed on as none, and then no row is
    // highlighted.
    m_model.setSelected(selected && TeamChatList::isSelected(*selected, m_state) ? selected : std::nullopt);
}

// Gives nothing for a header, the empty text, the gaps between tiles and the space below the last
// item.
std::optional<TeamChatSummary> ChatListView::summaryAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return std::nullopt;
    const Item& item = m_model.item(index.row());
    if (item.kind == Item::Kind::row) return item.rows.first();
    if (item.kind == Item::Kind::tiles) {
        const QRect line = visualRect(index);
        for (int i = 0; i < item.rows.size(); ++i)
            if (tileRect(line, i).contains(pos)) return item.rows[i];
    }
    return std::nullopt;
}

void ChatListView::clickAt(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return;
    const Item& item = m_model.item(index.row());
    if (item.kind == Item::Kind::header) {
        // `item` must not be used after this call: the changed look runs refresh, which can
        // replace the items it refers to.
        m_state.look().setCollapsed(TeamChatList::toggled(item.section, m_state.look().collapsed(), m_state.search()));
        return;
    }
    // summaryAt returns a copy, so the row stays valid while opening the chat rebuilds the list.
    if (const auto row = summaryAt(pos)) m_state.open(row->id);
}

void ChatListView::mouseReleaseEvent(QMouseEvent* event)
{
    // On macOS Qt reports the Control key as Meta, and a Control-click there asks for the context
    // menu, so it must not open the chat too.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::MetaModifier)) clickAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
}

void ChatListView::contextMenuEvent(QContextMenuEvent* event)
{
    if (const auto row = summaryAt(event->pos())) Q_EMIT menuRequested(*row, event->globalPos());
}
