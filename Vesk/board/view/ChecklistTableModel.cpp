/*
 * Feeds the table from its own copy of the items, one row each, with columns and cell texts worked
 * out by ChecklistBoardContent. reload replaces that copy in one of two ways: the same ids in the
 * same order are updated in place, and anything else becomes a layout change that carries
 * persistent indexes along by id. Cell colours and fonts derive from what setLook was last given,
 * so the view has to call it again when its own change.
 */
#include "board/view/ChecklistTableModel.h"

#include "board/view/BoardLook.h"

#include <QHash>

using ChecklistBoardContent::Column;

ChecklistTableModel::ChecklistTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_columns(ChecklistBoardContent::tableColumns(false))
{
}

void ChecklistTableModel::setLook(const QPalette& palette, const QFont& font)
{
    m_palette = palette;
    m_font = font;
    // Without rows there is no valid index to report.
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size()) - 1));
}

void ChecklistTableModel::reload(const QList<ChecklistItem>& rows, bool workspace)
{
    m_columns = ChecklistBoardContent::tableColumns(workspace);
    QList<qint64> before, after;
    for (const ChecklistItem& c : m_rows) before << c.id;
    for (const ChecklistItem& c : rows) after << c.id;
    // Order counts: 1, 2 against 2, 1 takes the layout path below.
    if (before == after) {
        // Same rows in the same order: only the changed ones redraw.
        for (int r = 0; r < rows.size(); ++r) {
            if (m_rows[r] == rows[r]) continue;
            m_rows[r] = rows[r];
            Q_EMIT dataChanged(index(r, 0), index(r, int(m_columns.size()) - 1));
        }
        return;
    }
    // Rows came, went or moved: move the persistent indexes (the selection,
    // the current row) with their ids.
    Q_EMIT layoutAboutToBeChanged();
    QHash<qint64, int> newRow;
    for (int r = 0; r < after.size(); ++r) newRow.insert(after[r], r);
    // Fetched after layoutAboutToBeChanged, since a selection model may create persistent indexes
    // in answer to that signal.
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& i : old) {
        // Needs the old rows, so m_rows is replaced only after this loop.
        const qint64 id = m_rows.value(i.row()).id;
        const auto it = newRow.constFind(id);
        // One entry per old index, in the same order, as changePersistentIndexList pairs them up.
        // Going from ids 5, 8 to 8, 9, an index on 8 moves from row 1 to row 0, while one on 5
        // becomes invalid and drops out of the selection.
        moved << (it == newRow.cend() ? QModelIndex() : createIndex(*it, i.column()));
    }
    m_rows = rows;
    changePersistentIndexList(old, moved);
    Q_EMIT layoutChanged();
}

// Searches from the top and gives -1 for an id without a row, which callers use to tell that an
// item isn't shown.
int ChecklistTableModel::rowOf(qint64 id) const
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].id == id) return r;
    return -1;
}

int ChecklistTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ChecklistTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ChecklistTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size()) return {};
    const ChecklistItem& item = m_rows[index.row()];
    const ChecklistBoardContent::ColumnSpec& spec = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString text = ChecklistBoardContent::cell(item, spec.column);
        // The tooltip repeats the cell's text, which helps where a narrow column cuts it off; an
        // empty value stops an empty tip.
        if (role == Qt::ToolTipRole && (spec.column == Column::number || text.isEmpty())) return {};
        return text;
    }
    case Qt::ForegroundRole:
        // The colour follows from the state's displayed text and takes precedence over the
        // secondary colour.
        if (spec.column == Column::state)
            return BoardLook::tone(ChecklistBoardContent::tone(ChecklistBoardContent::cell(item, Column::state)), m_palette);
        if (spec.secondary) return BoardLook::secondary(m_palette);
        return {};
    case Qt::FontRole:
        if (spec.column == Column::title && ChecklistBoardContent::struckThrough(item)) {
            QFont f = m_font;
            f.setStrikeOut(true);
            return f;
        }
        if (spec.column == Column::state) return BoardLook::font(m_font, BoardLook::caption, QFont::Medium);
        return {};
    case Qt::TextAlignmentRole:
        if (spec.column == Column::number || spec.column == Column::estimate || spec.column == Column::took)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    // Answers for any column, so the view can turn whichever cell was hit into an item id.
    case idRole: return item.id;
    default: return {};
    }
}

QVariant ChecklistTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size()) return {};
    return m_columns[section].title;
}
