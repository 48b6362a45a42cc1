#pragma once
#include "board/ChecklistBoardContent.h"
#include "board/ChecklistItem.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPalette>

// The table's rows, keyed by card id: a reload keeps the rows that stayed
// (and so the selection and scroll position on them) and changes only what
// changed.
class ChecklistTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int idRole = Qt::UserRole + 1;

    explicit ChecklistTableModel(QObject* parent = nullptr);

    // The board's ordered items and whether it is a workspace board.
    void reload(const QList<ChecklistItem>& rows, bool workspace);
    const QList<ChecklistItem>& rows() const { return m_rows; }
    const QList<ChecklistBoardContent::ColumnSpec>& columns() const { return m_columns; }
    int rowOf(qint64 id) const;
    // The palette and font the colours and styles are worked out from (the table's).
    void setLook(const QPalette& palette, const QFont& font);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ChecklistItem> m_rows;
    QList<ChecklistBoardContent::ColumnSpec> m_columns;
    QPalette m_palette;
    QFont m_font;
};
