#pragma once
#include "board/ChecklistItem.h"
#include "ui/KeyedRows.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class ChecklistCard;
class ChecklistModel;
class QLabel;
class QVBoxLayout;

// One list of the board: its heading and count over a scrolling stack of
// cards, and a drop target for dragged ids.
class ChecklistColumn : public QWidget {
    Q_OBJECT
public:
    ChecklistColumn(ChecklistModel& board, const QString& list, const QString& title, QWidget* parent = nullptr);

    QString list() const { return m_list; }
    QString countText() const;
    // The cards top to bottom.
    QList<ChecklistCard*> cards() const;
    ChecklistCard* card(qint64 id) const { return m_cards.row(id); }
    // Shows these items, keeping the cards of ids already shown.
    void showItems(const QList<ChecklistItem>& items, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPointer<ChecklistModel> m_board;
    QString m_list;
    QLabel* m_count;
    QVBoxLayout* m_stack;
    KeyedRows<ChecklistCard, qint64> m_cards{nullptr};
    QList<ChecklistCard*> m_order;
};
