/*
 * Shows the hub's sidebar: a list of section titles and rows drawn by a delegate, above a bar with
 * the filter menu and the recently deleted button. Signals from the store, the state and the
 * people lead to refresh, which reads the sections anew, compares them with m_sections and either
 * patches the changed rows or rebuilds the list. The list must mirror m_sections, title by title
 * and row by row, because rows are found by position. A click writes the selection to the state,
 * and followSelection brings the state's selection back to the list, with m_syncing stopping
 * echoes.
 */
#include "hub/view/HubSidebarView.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "hub/HubState.h"
#include "hub/view/MissionActionsMenu.h"
#include "teamchat/view/TeamAvatarView.h"
#include "app/Navigation.h"
#include "ui/IconTile.h"
#include "ui/Symbols.h"
#include "ui/UnreadBadge.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A still arc for a run that is working; the list redraws as runs change.
void paintSpinner(QPainter* p, const QRectF& box, const QColor& color)
{
    p->save();
    p->setBrush(Qt::NoBrush);
    QColor faint = color;
    faint.setAlphaF(0.25);
    p->setPen(QPen(faint, 2));
    // Shrunk by 1 on each side, half the pen's width, so the stroke stays inside the box.
    p->drawEllipse(box.adjusted(1, 1, -1, -1));
    p->setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: this starts at
    // twelve and runs 120 degrees clockwise, to four o'clock.
    p->drawArc(box.adjusted(1, 1, -1, -1), 90 * 16, -120 * 16);
    p->restore();
}

void paintDot(QPainter* p, const QPointF& centre, qreal size, const std::optional<QColor>& ring)
{
    p->save();
    // The ring lies under the dot and parts it from the tile behind: a dot of size 9 has radius
    // 4.5, its ring radius 6.
    if (ring) {
        p->setPen(Qt::NoPen);
        p->setBrush(*ring);
        p->drawEllipse(centre, size / 2 + 1.5, size / 2 + 1.5);
    }
    p->setPen(Qt::NoPen);
    p->setBrush(UnreadBadge::color());
    p->drawEllipse(centre, size / 2, size / 2);
    p->restore();
}

// Titles carry headerRole and firstRole, rows carry only rowRole. A role that was never set reads
// as false, so headerRole alone tells the two apart.
enum Role { rowRole = Qt::UserRole + 1, headerRole, firstRole };

// Draws a section title or a row: its face, its title and the line under it.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Titles are drawn at the bottom of their line, so the 10 extra pixels of a later title
        // become the gap above its section.
        if (index.data(headerRole).toBool()) return {200, index.data(firstRole).toBool() ? 22 : 32};
        const auto row = index.data(rowRole).value<HubSidebar::Row>();
        return {200, row.detail.isEmpty() ? 32 : 42};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The list's own palette has a see-through window: the application's says the appearance.
        const Palette::Tone tone = Palette::tone();
        const QRectF r = QRectF(option.rect).adjusted(8, 1, -8, -1);
        if (index.data(headerRole).toBool()) {
            QFont f = option.font;
            f.setPixelSize(11);
            f.setWeight(QFont::DemiBold);
            p->setFont(f);
            p->setPen(Palette::secondary(tone));
            p->drawText(r.adjusted(6, 0, 0, -3), Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
            // The early return needs its own restore to match the save above.
            p->restore();
            return;
        }
        const auto row = index.data(rowRole).value<HubSidebar::Row>();
        if (option.state & QStyle::State_Selected) {
            p->setPen(Qt::NoPen);
            // A factor below 100 makes lighter darken: 60 leaves about 0.6 of the blue's
            // brightness under light text, while 170 raises it for the light appearance.
            p->setBrush(Palette::system(Palette::System::blue, tone).lighter(tone == Palette::Tone::dark ? 60 : 170));
            p->drawRoundedRect(r, 6, 6);
        }
        // A 24 pixel square centred on the row's height; the tiles, badges and marks below are
        // placed from it.
        const QRectF face(r.left() + 6, r.center().y() - 12, 24, 24);
        using K = HubSidebar::Row::Kind;
        if (row.kind == K::create) {
            QColor wash = Palette::secondary(tone);
            wash.setAlphaF(0.12);
            p->setPen(Qt::NoPen);
            p->setBrush(wash);
            p->drawRoundedRect(face, 6, 6);
            Symbols::paint(p, face.adjusted(6, 6, -6, -6), row.symbol, Palette::secondary(tone));
        } else if (row.kind == K::person) {
            // For a person, symbol holds the initial to draw, not a symbol's name.
            TeamAvatarView::paint(p, face, TeamAvatar::initial(row.symbol, row.color), false, tone);
        } else if (row.kind == K::team) {
            // Larger than the face but on the same centre: 3 + 15 and 6 + 12 both lie 18 pixels
            // from the row's left.
            IconTile::paintTile(p, QRectF(r.left() + 3, r.center().y() - 15, 30, 30), row.symbol, row.color);
        } else {
            // The inner save keeps the fading to the tile, so the archive badge below is drawn at
            // full strength.
            p->save();
            if (row.dimmed) p->setOpacity(0.45);
            IconTile::paintTile(p, face, row.symbol, row.color);
            p->restore();
            if (row.dimmed)
                Symbols::paint(p, QRectF(face.right() - 6, face.bottom() - 6, 9, 9), QStringLiteral("archivebox.fill"),
                               Palette::secondary(tone));
            // A place wears its mark on the corner of its tile, a mission at the end of its row.
            // In both, working hides unread.
            if (row.kind == K::place && row.working)
                paintSpinner(p, QRectF(face.right() - 5, face.top() - 5, 10, 10), Palette::secondary(tone));
            else if (row.kind == K::place && row.unread)
                paintDot(p, QPointF(face.right() - 1, face.top() + 1), 9, Palette::background(tone));
        }
        // The text starts 38 pixels in: 6 before the face, 24 of face and 8 of gap.
        QRectF text = r.adjusted(38, 0, -4, 0);
        if (row.kind == K::mission && (row.working || row.unread)) {
            const QRectF mark(r.right() - 22, r.center().y() - 8, 16, 16);
            if (row.working)
                paintSpinner(p, mark, Palette::secondary(tone));
            else
                paintDot(p, mark.center(), 8, std::nullopt);
            // The title gives way to the mark. With the row's right edge at 192 the mark starts at
            // 170 and the text ends at 166, so a long title is elided before it.
            text.setRight(mark.left() - 4);
        }
        QFont f = option.font;
        if (row.strong) f.setWeight(QFont::DemiBold);
        p->setFont(f);
        const QColor titleColor = row.kind == K::create || row.dimmed ? Palette::secondary(tone)
                                                                       : option.palette.color(QPalette::Text);
        p->setPen(titleColor);
        const QFontMetrics fm(f);
        if (row.detail.isEmpty()) {
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(row.title, Qt::ElideRight, int(text.width())));
        } else {
            // The title sits at the bottom of the upper half and the detail at the top of the
            // lower one, so they meet in the middle. In a 42 pixel row the text is 40 high: the
            // title gets 3 to 22, the detail 21 to 37.
            const QRectF top(text.left(), text.top() + 3, text.width(), text.height() / 2 - 1);
            const QRectF bottom(text.left(), text.center().y() + 1, text.width(), text.height() / 2 - 4);
            p->drawText(top, Qt::AlignLeft | Qt::AlignBottom, fm.elidedText(row.title, Qt::ElideRight, int(text.width())));
            QFont small = option.font;
            small.setPixelSize(11);
            p->setFont(small);
            p->setPen(Palette::secondary(tone));
            p->drawText(bottom, Qt::AlignLeft | Qt::AlignTop,
                        QFontMetrics(small).elidedText(row.detail, Qt::ElideRight, int(text.width())));
        }
        p->restore();
    }
};

}  // namespace

Q_DECLARE_METATYPE(HubSidebar::Row)

HubSidebarView::HubSidebarView(AgentStore& store, HubState& state, People& people, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_people(people)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("hubSidebar"));
    m_list->setAccessibleName(QStringLiteral("Sidebar"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list and its viewport each fill their own background, so both are turned off to let the
    // window show through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    v->addWidget(m_list, 1);

    m_bottom = new QWidget;
    auto* bar = new QHBoxLayout(m_bottom);
    bar->setContentsMargins(16, 8, 16, 8);
    m_filter = new QToolButton;
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setAutoRaise(true);
    m_filter->setPopupMode(QToolButton::InstantPopup);
    m_filter->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_filter->setToolTip(QStringLiteral("Filter: active or archived missions, and which sections show"));
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    // The menu object stays the same for the view's life; its actions are made anew each time it
    // is about to open.
    m_filter->setMenu(new QMenu(m_filter));
    connect(m_filter->menu(), &QMenu::aboutToShow, this, &HubSidebarView::fillFilterMenu);
    m_trash = new QToolButton;
    m_trash->setObjectName(QStringLiteral("recentlyDeleted"));
    m_trash->setAutoRaise(true);
    m_trash->setToolTip(QStringLiteral("Recently deleted missions. Restore them from here"));
    m_trash->setAccessibleName(QStringLiteral("Recently deleted"));
    connect(m_trash, &QToolButton::clicked, this, [this] { m_state.setSelection(HubSelection::shelf()); });
    bar->addWidget(m_filter);
    bar->addStretch();
    bar->addWidget(m_trash);
    v->addWidget(m_bottom);

    // The timer runs only between showEvent and hideEvent. A coarse timer is enough, as a few
    // percent of drift does not matter to the rows' relative times.
    m_tick.setInterval(30 * 1000);
    m_tick.setTimerType(Qt::CoarseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] { m_state.raiseTick(); });

    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // Changes made by refresh or syncSelection are skipped, else rebuilding the list would
        // write a selection back to the state. The item is null when the list loses its current
        // row.
        if (m_syncing || !item || item->data(headerRole).toBool()) return;
        HubSidebar::setListSelection(m_state, item->data(rowRole).value<HubSidebar::Row>().tag);
    });
    connect(m_list, &QListWidget::customContextMenuRequested, this, &HubSidebarView::teamMenu);
    connect(&store, &AgentStore::agentsChanged, this, &HubSidebarView::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &HubSidebarView::refresh);
    connect(&store, &AgentStore::archivedChanged, this, &HubSidebarView::refresh);
    connect(&store, &AgentStore::runsChanged, this, &HubSidebarView::refresh);
    // A mission paused or back: its `done` marker, written by an action or by hand.
    connect(&store, &AgentStore::statusChanged, this, &HubSidebarView::refresh, Qt::QueuedConnection);
    // The rows' relative times and their filter.
    // The rows do not depend on the selection.
    connect(&state, &HubState::selectionChanged, this, &HubSidebarView::followSelection);
    connect(&state, &HubState::filterChanged, this, &HubSidebarView::refresh);
    connect(&state, &HubState::ticked, this, &HubSidebarView::refresh);
    connect(&people, &People::allChanged, this, &HubSidebarView::refresh);
    // Filled once here as well, so filterMenu has its actions before the menu is first opened.
    fillFilterMenu();
    // Runs although nothing is visible yet: m_shown is still false, so the reading is not put off.
    refresh();
}

void HubSidebarView::showEvent(QShowEvent* event)
{
    m_shown = true;
    // Catches up on changes put off while hidden. Qt marks the widget visible before it sends this
    // event, so refresh does not turn back at its own visibility check.
    if (m_behind) refresh();
    QWidget::showEvent(event);
    m_tick.start();
}

void HubSidebarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The filter and trash icons are drawn in the appearance's colours.
    if (event->type() == QEvent::PaletteChange) refresh();
}

void HubSidebarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}

QMenu* HubSidebarView::filterMenu() const { return m_filter->menu(); }

void HubSidebarView::refresh()
{
    // Once it has been shown, a hidden sidebar reads nothing: it only notes that it is behind,
    // however many signals come, and showEvent makes up for them with one reading.
    if (m_shown && !isVisible()) {
        m_behind = true;
        return;
    }
    m_behind = false;
    const HubSidebar::Context context = HubSidebar::Context::current();
    // Counts the readings really made, not the calls put off above.
    ++m_rowsRead;
    const QList<HubSidebar::Section> sections = HubSidebar::sections(m_store, m_state, m_people, context);
    // The same rows in the same order: only the rows that changed are set, in
    // place, so the list keeps its scroll position; a row added or gone builds
    // the list again.
    auto keys = [](const QList<HubSidebar::Section>& list) {
        // Titles are listed along with row ids, so a row that moves to another section counts as a
        // change. Sections A (a, b) and B (c) give #A, a, b, #B, c; with b moved they give #A, a,
        // #B, b, c.
        QStringList out;
        for (const HubSidebar::Section& s : list) {
            out << QStringLiteral("#") + s.title;
            for (const HubSidebar::Row& r : s.rows) out << r.id;
        }
        return out;
    };
    // Equal keys mean equal numbers of sections and rows, which is what lets the loops index the
    // old sections by the new ones' positions.
    if (sections != m_sections && keys(sections) == keys(m_sections)) {
        // The position in the flat list, where each title takes a place too. With two rows in the
        // first section, its title is 0, its rows 1 and 2, the next title 3 and that section's
        // rows start at 4.
        int i = 0;
        for (qsizetype si = 0; si < sections.size(); ++si) {
            ++i;  // the section's title
            const QList<HubSidebar::Row>& was = m_sections.at(si).rows;
            const QList<HubSidebar::Row>& rows = sections.at(si).rows;
            for (qsizetype ri = 0; ri < rows.size(); ++ri, ++i) {
                const HubSidebar::Row& r = rows.at(ri);
                const HubSidebar::Row& old = was.at(ri);
                if (r == old) continue;
                QListWidgetItem* item = m_list->item(i);
                if (r.title != old.title) item->setText(r.title);
                if (r.detail != old.detail) item->setToolTip(r.detail);
                // The whole row is stored again, since the delegate and the click handler read
                // colour, marks and tag from it.
                item->setData(rowRole, QVariant::fromValue(r));
            }
        }
        // Replaced only after the loop, which still holds references into the old sections.
        m_sections = sections;
    } else if (sections != m_sections) {
        m_sections = sections;
        // Clearing and filling the list changes its current item; the flag keeps those changes
        // from reaching the state.
        m_syncing = true;
        m_list->clear();
        bool first = true;
        for (const HubSidebar::Section& s : sections) {
            auto* header = new QListWidgetItem(s.title, m_list);
            // Without flags a title can be neither selected nor reached with the arrow keys.
            header->setFlags(Qt::NoItemFlags);
            header->setData(headerRole, true);
            header->setData(firstRole, first);
            first = false;
            for (const HubSidebar::Row& r : s.rows) {
                auto* item = new QListWidgetItem(r.title, m_list);
                item->setData(rowRole, QVariant::fromValue(r));
                item->setToolTip(r.detail);
            }
        }
        m_syncing = false;
    }
    m_bottom->setVisible(context.missionsOn);
    // Comes last, when the list and m_sections agree again. It is needed after a rebuild, which
    // lost the selected row, and also when the rows stayed the same, for the icons.
    followSelection();
}

// The short way for a selection change: icons and highlight follow, but no rows are read.
void HubSidebarView::followSelection()
{
    showIcons();
    syncSelection();
}

void HubSidebarView::showIcons()
{
    const bool active = HubSidebar::filterActive(m_state);
    const bool onShelf = m_state.selection() == HubSelection::shelf();
    const Palette::Tone tone = Palette::tone();
    // Drawn again only when what they show changes.
    const QString drawn = QStringLiteral("%1%2%3").arg(int(active)).arg(int(onShelf)).arg(int(tone));
    // The key joins the two flags and the tone's number, so an active filter away from the shelf
    // starts with "10". An equal key means both icons are already right.
    if (drawn == m_iconsDrawn) return;
    m_iconsDrawn = drawn;
    m_filter->setIcon(Symbols::icon(active ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                                           : QStringLiteral("line.3.horizontal.decrease.circle"),
                                    active ? Palette::system(Palette::System::blue, tone) : Palette::secondary(tone), 16));
    m_trash->setIcon(Symbols::icon(QStringLiteral("trash"),
                                   onShelf ? Palette::system(Palette::System::blue, tone) : Palette::secondary(tone), 16));
}

// Makes the list highlight the row of the state's selection, or none when no row carries it.
void HubSidebarView::syncSelection()
{
    const HubSelection wanted = HubSidebar::listSelection(m_store, m_state);
    // The rows stand in the list as in the sections, each after its section's title.
    QListWidgetItem* match = nullptr;
    int i = 0;
    for (const HubSidebar::Section& s : m_sections) {
        ++i;
        for (const HubSidebar::Row& r : s.rows) {
            // The search goes on after a match, so the last row with the tag would win if several
            // had it.
            if (r.tag == wanted) match = m_list->item(i);
            ++i;
        }
    }
    // Nothing is touched when the wanted row is already current and the only one selected.
    if (m_list->currentItem() == match && (!match || (match->isSelected() && m_list->selectedItems().size() == 1))) return;
    m_syncing = true;
    if (match)
        m_list->setCurrentItem(match);
    else
        m_list->setCurrentItem(nullptr);
    // Being current and being selected are separate in Qt, so the selection is cleared and set by
    // itself; with no match this leaves no row highlighted.
    m_list->clearSelection();
    if (match) match->setSelected(true);
    m_syncing = false;
}

void HubSidebarView::teamMenu(const QPoint& at)
{
    QListWidgetItem* item = m_list->itemAt(at);
    if (!item || item->data(headerRole).toBool()) return;
    // A copy, not a reference into the item: the list may be rebuilt while a menu is open.
    const HubSidebar::Row row = item->data(rowRole).value<HubSidebar::Row>();
    if (row.kind == HubSidebar::Row::Kind::mission) {
        // The agent is looked up by name when the menu is asked for, as the row may be older than
        // the store; if it is gone, no menu opens.
        const std::optional<Agent> agent = m_store.views().agentNamed(row.tag.text());
        if (!agent) return;
        QMenu menu(this);
        MissionActionsMenu::fill(&menu, *agent, m_store, m_state, false);
        // The point is in the viewport's coordinates, so it is mapped from there. exec returns
        // when the menu closes, which keeps the menu and the agent alive for its actions.
        menu.exec(m_list->viewport()->mapToGlobal(at));
        return;
    }
    // Of the other rows, only the assistant's own has a menu.
    if (row.kind != HubSidebar::Row::Kind::team) return;
    const QString name = Mirel::name();
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Rename ") + name + QStringLiteral("…")), &QAction::triggered, this,
            [] { HubSidebar::renameAssistant(); });
    connect(menu.addAction(QStringLiteral("New chat with ") + name), &QAction::triggered, this,
            [this] { m_state.setSelection(HubSelection::newChat()); });
    menu.addSeparator();
    connect(menu.addAction(name + QStringLiteral(" settings…")), &QAction::triggered, this,
            [] { Navigation::shared().openSettingsAt(QStringLiteral("telegram")); });
    connect(menu.addAction(QStringLiteral("Set up again (name, look, bot, goal)…")), &QAction::triggered, this,
            [] { Navigation::shared().openMirelSetup(); });
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

void HubSidebarView::fillFilterMenu()
{
    QMenu* menu = m_filter->menu();
    // Built again at each opening, so the check marks show the state as it is now.
    menu->clear();
    menu->addSection(QStringLiteral("Status"));
    // The group makes the three statuses exclude each other.
    auto* group = new QActionGroup(menu);
    const QList<QPair<QString, QString>> statuses{{QStringLiteral("Active"), QStringLiteral("active")},
                                                  {QStringLiteral("Archived"), QStringLiteral("archived")},
                                                  {QStringLiteral("All"), QStringLiteral("all")}};
    for (const auto& [label, value] : statuses) {
        QAction* a = menu->addAction(label);
        a->setCheckable(true);
        a->setChecked(m_state.status() == value);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, value = value] { m_state.setStatus(value); });
    }
    menu->addSeparator();
    for (const HubSidebar::Hideable& h : HubSidebar::hideable()) {
        QAction* a = menu->addAction(h.label);
        a->setCheckable(true);
        // The state keeps the hidden sections, so a check mark means the key is absent. It is set
        // before the connection, because toggled also fires on setChecked and would write the
        // value back.
        a->setChecked(!m_state.hidden().contains(h.key));
        connect(a, &QAction::toggled, this, [this, key = h.key](bool on) { HubSidebar::setSectionShown(m_state, key, on); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Clear filters")), &QAction::triggered, this,
            [this] { HubSidebar::clearFilters(m_state); });
}
