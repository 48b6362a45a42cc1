/*
 * Shows the board's items as rows and keeps the view's selection and the model's in step. reload
 * hands the items to the row model and then settles the selection: showSelection copies it from
 * the board into the view, takeSelection copies it back. While one side is being written,
 * m_syncing keeps the resulting signals from starting the opposite copy, and both methods first
 * compare the id sets to avoid needless writes.
 */
#include "board/view/ChecklistTable.h"

#include "board/ChecklistActions.h"
#include "board/ChecklistModel.h"
#include "board/view/BoardLook.h"
#include "board/view/ChecklistMenu.h"
#include "board/view/ChecklistTableModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>

using ChecklistBoardContent::Column;

ChecklistTable::ChecklistTable(ChecklistModel& board, QWidget* parent)
    : QTableView(parent), m_board(&board), m_rows(new ChecklistTableModel(this)), m_menu(new QMenu(this))
{
    // Callout-sized rows, so the narrow fixed columns hold their figures.
    BoardLook::style(this, BoardLook::callout);
    // After the style call, so that the row model gets the scaled font for the cells it styles
    // itself.
    m_rows->setLook(palette(), font());
    setModel(m_rows);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    // Lets columns be narrower than the style's minimum; the handler below enforces each column's
    // own.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Resizing in here sends the signal again, but that ends at once: with a minimum of 80, a drag
    // to 50 is set to 80, and 80 is not below 80.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const auto& cols = m_rows->columns();
        if (section < cols.size() && cols[section].minimum > 0 && size < cols[section].minimum)
            horizontalHeader()->resizeSection(section, cols[section].minimum);
    });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { openMenu(at); });
    // setModel installs a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ChecklistTable::takeSelection);
    connect(&board, &ChecklistModel::changed, this, [this](ChecklistModel::Field field) {
        using F = ChecklistModel::Field;
        if (field == F::everything || field == F::filter || field == F::workspace) reload();
        if (field == F::selection) showSelection();
    });
    reload();
}

void ChecklistTable::reload()
{
    if (!m_board) return;
    const bool workspace = m_board->workspace().has_value();
    // Removing rows can change the view's selection; takeSelection must not pass that half-done
    // state to the board.
    m_syncing = true;
    m_rows->reload(m_board->ordered(), workspace);
    m_syncing = false;
    // Only the first load and a switch of workspace mode set the widths, so widths the user
    // dragged survive other reloads.
    if (!m_widthsSet || workspace != m_workspace) {
        m_workspace = workspace;
        applyWidths();
    }
    // Rows that went take their selection with them.
    showSelection();
    // The order matters. If the board has 3 and 7 selected and only 3 still has a row,
    // showSelection selects 3 and this call reduces the board's selection to 3. Run first, it
    // would overwrite the board's selection with the view's old one.
    takeSelection();
}

void ChecklistTable::applyWidths()
{
    m_widthsSet = true;
    QHeaderView* header = horizontalHeader();
    const auto& cols = m_rows->columns();
    for (int i = 0; i < cols.size(); ++i) {
        const auto& c = cols[i];
        // Called with false as well, so the column comes back when a mode gives it a width.
        if (c.column == Column::repo) setColumnHidden(i, c.width == 0);
        // Only columns with a minimum can be resized by the user.
        header->setSectionResizeMode(i, c.minimum > 0 ? QHeaderView::Interactive : QHeaderView::Fixed);
        if (c.width > 0) header->resizeSection(i, c.width);
    }
}

void ChecklistTable::showSelection()
{
    if (!m_board || m_syncing) return;
    QItemSelection wanted;
    for (qint64 id : m_board->selection()) {
        const int row = m_rows->rowOf(id);
        // Spans every column, because selectedRows lists only rows that are selected in full.
        if (row >= 0) wanted.select(m_rows->index(row, 0), m_rows->index(row, m_rows->columnCount() - 1));
    }
    QSet<qint64> shown;
    for (const QModelIndex& i : selectionModel()->selectedRows()) shown.insert(i.data(ChecklistTableModel::idRole).toLongLong());
    // Ids without a row are left out, or the sets could never match while such an id is selected.
    QSet<qint64> mine;
    for (qint64 id : m_board->selection())
        if (m_rows->rowOf(id) >= 0) mine.insert(id);
    if (shown == mine) return;
    m_syncing = true;
    selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void ChecklistTable::takeSelection()
{
    if (!m_board || m_syncing) return;
    QSet<qint64> ids;
    for (const QModelIndex& i : selectionModel()->selectedRows()) ids.insert(i.data(ChecklistTableModel::idRole).toLongLong());
    if (ids == m_board->selection()) return;
    // If the model answers with a selection change, showSelection returns at once.
    m_syncing = true;
    m_board->setSelection(ids);
    m_syncing = false;
}

bool ChecklistTable::openMenu(const QPoint& at)
{
    if (!m_board) return false;
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return false;
    // One item: the row clicked, even among several selected ones.
    const qint64 id = index.data(ChecklistTableModel::idRole).toLongLong();
    // The menu is built from the board's current item, not the row's copy; if the id is no longer
    // there, no menu opens.
    for (const ChecklistItem& item : m_board->items()) {
        if (item.id != id) continue;
        ChecklistMenu::fill(m_menu, ChecklistActions(*m_board, item).entries());
        m_menu->popup(viewport()->mapToGlobal(at));
        return true;
    }
    return false;
}

void ChecklistTable::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The row model works with copies of palette and font, so it needs the new ones to restyle its
    // cells.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) m_rows->setLook(palette(), font());
}
