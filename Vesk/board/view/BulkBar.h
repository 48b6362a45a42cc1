#pragma once
#include "board/ChecklistModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// The strip over several selected rows: accept them into Now or Detours,
// give them to a repository, drop them with one reason, or clear the
// selection. Each action is one verb per id through the board.
class BulkBar : public QWidget {
    Q_OBJECT
public:
    explicit BulkBar(ChecklistModel& board, QWidget* parent = nullptr);

    QPushButton* button(const QString& text) const;
    QToolButton* giveTo() const { return m_giveTo; }
    QMenu* giveToMenu() const { return m_giveMenu; }
    QString countText() const;

    void acceptInto(const QString& list);
    void give(const QString& tag);
    void dropAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sync();
    QList<qint64> ids() const;

    QPointer<ChecklistModel> m_board;
    QLabel* m_count;
    QToolButton* m_giveTo;
    QMenu* m_giveMenu;
    QPushButton* m_clear;
};
