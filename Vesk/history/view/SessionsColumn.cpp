/*
 * Runs the session list: a search field, a tree of sections and rows, a notice about other
 * accounts, and a bar with filter and new folder buttons. User input is written to the model, and
 * the model's changed signal brings the result back, either as a full sync() of the tree or as a
 * smaller update. Selection travels both ways, so m_syncing marks the tree changes made by the
 * code itself and keeps them from being taken for clicks. The tree handles folder presses and
 * drops through the same model.
 */
#include "history/view/SessionsColumn.h"

#include <QMimeData>

#include "app/Palette.h"
#include "history/HistoryMenus.h"
#include "history/HistoryModel.h"
#include "history/SessionActions.h"
#include "history/view/HistoryMenuView.h"
#include "history/view/KeyedItems.h"
#include "ui/Divider.h"
#include "ui/PaletteFollow.h"
#include "ui/QuietSelection.h"
#include "history/view/SessionsDelegate.h"
#include "history/view/SessionsItemModel.h"
#include "platform/Defaults.h"
#include "ui/Symbols.h"

#include <QDragMoveEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Item = SessionsItemModel::Item;

// --- the tree ------------------------------------------------------------------------

SessionsTree::SessionsTree(HistoryModel& model, SessionsItemModel& items, QWidget* parent)
    : QTreeView(parent), m_model(model), m_items(items)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    // Sections are not opened by the view's own gestures. A press on a folder header changes the
    // model, and sync() then expands or closes the section to match.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(false);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void SessionsTree::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class runs first for its own drag handling, such as scrolling near the edges; the
    // accept or ignore below then replaces its verdict on the drop.
    QTreeView::dragMoveEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && m_items.itemKind(at) == Item::folderHeader) {
        if (const auto* s = m_items.section(at)) m_model.setDropTarget(s->folder.id);
    } else {
        // Over a row or empty space no folder is marked, though a row may still accept the drop
        // below.
        leaveFolder();
    }
    // Every target takes the drop as it comes: text is taken as session ids.
    // Only the item under the pointer counts: the edges of a group's rows are
    // still those rows, not their header.
    if (at.isValid() && m_items.dropOn(at) && event->mimeData()->hasText()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SessionsTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    leaveFolder();
}

void SessionsTree::dropEvent(QDropEvent* event)
{
    leaveFolder();
    const QModelIndex at = indexAt(event->position().toPoint());
    // Row -1 with a valid parent means a drop on the item itself, not between its children. The
    // same item under the pointer was tested in dragMoveEvent(), so both agree on the target.
    if (m_items.dropMimeData(event->mimeData(), Qt::CopyAction, -1, 0, at)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void SessionsTree::leaveFolder()
{
    // Set only when there is something to clear, so that moving over plain rows does not write to
    // the model at every step.
    if (m_model.dropTarget()) m_model.setDropTarget(std::nullopt);
}

void SessionsTree::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid() && m_items.itemKind(at) == Item::folderHeader) {
        // A folder header opens and closes its section.
        if (const auto* s = m_items.section(at)) {
            QSet<QString> collapsed = m_model.collapsed();
            if (collapsed.contains(s->folder.id)) collapsed.remove(s->folder.id);
            else collapsed.insert(s->folder.id);
            m_model.setCollapsed(collapsed);
        }
        // The press does not reach the base class, so a header is not selected and the current
        // session stays as it is.
        return;
    }
    QTreeView::mousePressEvent(event);
}

// --- the column ----------------------------------------------------------------------

namespace {

// Makes a flat tool button without an icon. The symbol is only prepared here; the caller sets the
// icon afterwards, because its colour depends on the palette and, for the filter, on its state.
QToolButton* plainButton(const QString& symbol, const QString& tooltip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolTip(tooltip);
    b->setIconSize(QSize(18, 18));
    Symbols::prepare(symbol);
    return b;
}

}  // namespace

SessionsColumn::SessionsColumn(HistoryModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_items(new SessionsItemModel(model, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_search = new QLineEdit(this);
    m_search->setAccessibleName(QStringLiteral("Search sessions"));
    m_search->setPlaceholderText(QStringLiteral("Search sessions"));
    m_search->setClearButtonEnabled(true);
    auto* searchBox = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(10, 10, 10, 10);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchBox);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.setSearch(text); });

    m_tree = new SessionsTree(model, *m_items, this);
    m_tree->setAccessibleName(QStringLiteral("Sessions"));
    m_tree->setModel(m_items);
    m_delegate = new SessionsDelegate(model, *m_items, m_tree);
    m_tree->setItemDelegate(m_delegate);
    layout->addWidget(m_tree, 1);
    // An empty list said nothing at all: whether there is nothing yet or nothing matches.
    m_empty = new QLabel(m_tree->viewport());
    m_empty->setObjectName(QStringLiteral("noSessions"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // The label lies over the tree's viewport, so clicks and drags must pass through it.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    PaletteFollow::secondary(m_empty);
    auto* emptyLayout = new QVBoxLayout(m_tree->viewport());
    emptyLayout->setContentsMargins(16, 40, 16, 16);
    emptyLayout->addWidget(m_empty, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_empty->hide();
    QuietSelection::install(m_tree);
    // Connected after setModel(), which gives the tree a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SessionsColumn::userSelected);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &SessionsColumn::contextMenu);

    // The bottom bar: the notice, then the controls.
    m_notice = new QWidget(this);
    m_notice->setToolTip(QStringLiteral(
        "The Claude app keeps one sidebar per account, so sessions from an account you switched away from stop showing "
        "there. Their transcripts are still on this computer. Ambrevive can bring them back"));
    auto* noticeLayout = new QHBoxLayout(m_notice);
    noticeLayout->setContentsMargins(16, 6, 16, 6);
    noticeLayout->setSpacing(6);
    auto* people = new QLabel(m_notice);
    PaletteFollow::icon(people, QStringLiteral("person.2"), 14);
    m_noticeText = new QLabel(m_notice);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    m_noticeText->setFont(small);
    PaletteFollow::secondary(m_noticeText);
    auto* open = new QLabel(QStringLiteral("<a href=\"ambrevive\">Open Ambrevive</a>"), m_notice);
    open->setFont(small);
    open->setTextFormat(Qt::RichText);
    open->setCursor(Qt::PointingHandCursor);
    open->setObjectName(QStringLiteral("openAmbrevive"));
    connect(open, &QLabel::linkActivated, this, [] { Ambrevive::open(); });
    PaletteFollow::follow(open, [open] {
        QPalette p = open->palette();
        const QColor accent = p.color(QPalette::Highlight);
        // setPalette() is itself a palette change, so stopping once the link has the accent colour
        // keeps this from setting it off again and again.
        if (p.color(QPalette::Link) == accent) return;
        p.setColor(QPalette::Link, accent);
        open->setPalette(p);
    });
    noticeLayout->addWidget(people);
    noticeLayout->addWidget(m_noticeText);
    noticeLayout->addStretch(1);
    noticeLayout->addWidget(open);
    layout->addWidget(m_notice);
    m_noticeLine = Divider::faint(this);
    layout->addWidget(m_noticeLine);

    auto* controls = new QWidget(this);
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(16, 8, 16, 8);
    m_filter = plainButton(QStringLiteral("line.3.horizontal.decrease.circle"), HistoryMenus::filterTooltip, controls);
m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_filter->setPopupMode(QToolButton::InstantPopup);
    m_filter->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* menu = new QMenu(m_filter);
    // Filled anew at each opening, so the check marks and enabled states come from the model as it
    // is now.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        HistoryMenuView::fill(menu, HistoryMenus::filter(m_model));
    });
    m_filter->setMenu(menu);
    m_newFolder = plainButton(QStringLiteral("folder.badge.plus"), HistoryMenus::newFolderTooltip, controls);
m_newFolder->setAccessibleName(QStringLiteral("New folder"));
    PaletteFollow::icon(m_newFolder, QStringLiteral("folder.badge.plus"), 18);
    connect(m_newFolder, &QToolButton::clicked, this, [this] { HistoryMenus::askNewFolder(m_model); });
    controlsLayout->addWidget(m_filter);
    controlsLayout->addStretch(1);
    controlsLayout->addWidget(m_newFolder);
    layout->addWidget(controls);

    connect(&model, &HistoryModel::changed, this, [this](HistoryModel::Field field) {
        using F = HistoryModel::Field;
        // Sorts changes by how much they touch. A selection moves the highlight, a drop target
        // needs a repaint, account, status and similar fields also refresh the bar, and whatever
        // alters the groups or their order asks for a sync(). A new model field falls to the
        // default and does nothing until it is listed here.
        switch (field) {
        case F::selected:
        case F::showPinnedTurns: showSelection(); break;
        case F::dropTarget: m_tree->viewport()->update(); break;
        case F::otherAccount:
        case F::status:
        case F::notInApp:
            refreshControls();
            m_sync.request();
            break;
        case F::search:
            // When the change came from typing, the field already holds the text; setting it again
            // would move the cursor to the end. A search set elsewhere is copied into the field.
            if (m_search->text() != m_model.search()) m_search->setText(m_model.search());
            m_sync.request();
            break;
        case F::folders:
        case F::inFolder:
        case F::collapsed:
        case F::pinnedSessions:
        case F::pinnedTurns:
        case F::sessions:
        case F::showRuns:
        case F::groupBy:
        case F::sortBy:
        case F::appGroup:
        case F::appSort:
        case F::loading: m_sync.request(); break;
        default: break;
        }
    });
    PaletteFollow::follow(m_filter, [this] { refreshControls(); });
    sync();
}

// Rebuilds the tree from the model in a fixed order: remember the scroll position, update the
// items, expand the sections, restore the selection, then the scroll position. Selection changes
// caused by the rebuild are ignored through m_syncing.
void SessionsColumn::sync()
{
    m_sync.ran();
    m_syncing = true;
    // "Reading…" stands in for the groups while a reload runs; the list goes
    // back to where it stood once they return.
    QScrollBar* bar = m_tree->verticalScrollBar();
    if (m_model.loading() && !m_scrollBeforeReading) m_scrollBeforeReading = bar->value();
    m_items->sync();
    for (int i = 0; i < m_items->rowCount(); ++i) {
        const QModelIndex header = m_items->index(i, 0);
        const auto* s = m_items->section(header);
        m_tree->setFirstColumnSpanned(i, {}, true);
        // An item without a section counts as open. Comparing with the present state first avoids
        // needless expanding and closing.
        const bool open = !(s && s->collapsed);
        if (m_tree->isExpanded(header) != open) m_tree->setExpanded(header, open);
    }
    // Released before showSelection(), which sets and clears the same flag itself.
    m_syncing = false;
    showSelection();
    if (!m_model.loading() && m_scrollBeforeReading) {
        // The scroll bar limits a value to its range, and the range is still that of the old
        // contents until the items are laid out. Without this step a stored 900 could be cut down
        // to the short list's maximum.
        m_tree->doItemsLayout();
        bar->setValue(*std::exchange(m_scrollBeforeReading, std::nullopt));
    }
    if (m_empty) {
        // While loading, an empty tree says nothing yet about the sessions, so the label waits.
        // Afterwards the unfiltered session list decides between nothing there and nothing
        // matching.
        const bool empty = !m_model.loading() && m_items->rowCount() == 0;
        if (empty)
            m_empty->setText(m_model.sessions().isEmpty() ? QStringLiteral("No sessions yet")
                                                          : QStringLiteral("No sessions match"));
        m_empty->setVisible(empty);
    }
    m_tree->viewport()->update();
}

// Carries the model's selection into the tree. A selected value that has no row at present, for
// instance one hidden by a search, gives an invalid index, which is passed on in place of a row.
void SessionsColumn::showSelection()
{
    const auto value = SessionsList::selection(m_model);
    const QModelIndex index = value ? m_items->indexOf(*value) : QModelIndex();
    const QModelIndexList now = m_tree->selectionModel()->selectedIndexes();
    // Already in agreement, with one matching row or none on both sides. This also ends the round
    // trip after a click, when the model reports back the selection the tree has just made.
    if ((index.isValid() && now.size() == 1 && now.first() == index) || (!index.isValid() && now.isEmpty())) return;
    m_syncing = true;
    QuietSelection::select(m_tree, index);
    m_syncing = false;
}

// Carries a selection made in the tree into the model by the item's key; an emptied selection
// becomes no value. Changes made by sync() and showSelection() are left out.
void SessionsColumn::userSelected()
{
    if (m_syncing) return;
    const QModelIndexList now = m_tree->selectionModel()->selectedIndexes();
    std::optional<QString> value;
    if (!now.isEmpty()) value = now.first().data(KeyedItems::KeyRole).toString();
    if (value == SessionsList::selection(m_model)) return;
    SessionsList::select(m_model, value);
}

// Builds the menu for the item under the pointer, a session row or a folder header. Empty space
// and other kinds of item get none.
void SessionsColumn::contextMenu(const QPoint& at)
{
    const QModelIndex index = m_tree->indexAt(at);
    if (!index.isValid()) return;
    QList<HistoryMenuItem> items;
    if (m_items->itemKind(index) == Item::session) {
        const SessionsList::Row* row = m_items->row(index);
        if (!row) return;
        items = HistoryMenus::sessionRow(m_model, row->session, row->pinned, Defaults::shared().get(SessionActions::devTools));
    } else if (m_items->itemKind(index) == Item::folderHeader) {
        const SessionsList::Section* s = m_items->section(index);
        if (!s) return;
        items = HistoryMenus::folderHeader(m_model, s->folder);
    } else {
        return;
    }
    QMenu menu;
    HistoryMenuView::fill(&menu, items);
    // exec() runs an event loop of its own, in which the list can be rebuilt, so the row and
    // section pointers are read before it and not after. The position arrives in viewport
    // coordinates, hence the viewport does the mapping.
    menu.exec(m_tree->viewport()->mapToGlobal(at));
}

// Brings the notice and the filter button up to date. Without a notice both the bar and its line
// are hidden and the old text stays unseen.
void SessionsColumn::refreshControls()
{
    const auto notice = SessionsList::otherAccountNotice(m_model.otherAccount());
    m_notice->setVisible(notice.has_value());
    m_noticeLine->setVisible(notice.has_value());
    if (notice) m_noticeText->setText(*notice);
    const bool filtered = m_model.lists().filtered();
    // An active filter shows twice: the symbol gains .fill, and its colour changes from secondary
    // to the accent. As the colour is fixed when the icon is made, a palette change has to come
    // through here again.
    const QString symbol = QStringLiteral("line.3.horizontal.decrease.circle") + (filtered ? QStringLiteral(".fill") : QString());
    m_filter->setIcon(Symbols::icon(symbol, filtered ? palette().color(QPalette::Highlight) : Palette::secondary(Palette::tone(palette())), 18));
    m_filter->setProperty("symbol", symbol);
}
