/*
 * Lays the board's lists out as columns of equal width and deals the cards out to them. The
 * columns are fixed at construction; later changes only replace their contents, through reload.
 */
#include "board/view/ChecklistBoard.h"

#include "board/ChecklistModel.h"
#include "board/view/ChecklistColumn.h"

#include <QHBoxLayout>

ChecklistBoard::ChecklistBoard(ChecklistModel& board, const QList<std::pair<QString, QString>>& columns, QWidget* parent)
    : QWidget(parent), m_board(&board)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    for (const auto& [list, title] : columns) {
        auto* column = new ChecklistColumn(board, list, title, this);
        row->addWidget(column, 1);
        m_columns << column;
    }
    connect(&board, &ChecklistModel::changed, this, [this](ChecklistModel::Field field) {
        // Other fields, such as the selection, do not rebuild the columns.
        if (field == ChecklistModel::Field::everything || field == ChecklistModel::Field::filter) reload();
    });
    reload();
}

// Gives null for a list that has no column.
ChecklistColumn* ChecklistBoard::column(const QString& list) const
{
    for (ChecklistColumn* c : m_columns)
        if (c->list() == list) return c;
    return nullptr;
}

void ChecklistBoard::reload()
{
    if (!m_board) return;
    // The board's order is read once and kept within each column. A card whose list has no column
    // is not shown.
    const QList<ChecklistItem> ordered = m_board->ordered();
    for (ChecklistColumn* column : std::as_const(m_columns)) {
        QList<ChecklistItem> mine;
        for (const ChecklistItem& item : ordered)
            if (item.list == column->list()) mine << item;
        column->showItems(mine, m_board->count(column->list()));
    }
}
