#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <utility>

class ChecklistModel;
class ChecklistColumn;

// The board mode: one column of cards per list, with its count. A card is
// picked by a click, moved by dragging it onto another column (its id goes as
// plain text; the board turns the move into its verb or refuses it), and has
// the card's actions as its context menu. Cards are kept by id, so a reload
// moves and updates them in place.
class ChecklistBoard : public QWidget {
    Q_OBJECT
public:
    ChecklistBoard(ChecklistModel& board, const QList<std::pair<QString, QString>>& columns, QWidget* parent = nullptr);

    ChecklistColumn* column(const QString& list) const;

private:
    void reload();

    QPointer<ChecklistModel> m_board;
    QList<ChecklistColumn*> m_columns;
};
