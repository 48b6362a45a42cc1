#pragma once
#include "board/ChecklistItem.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

class ChecklistModel;
class QLabel;
class QMenu;
class StateTag;

// One card of the board: title, description, and a footer with its number,
// state (in Now), estimate and time taken. A click picks it; it drags its id.
class ChecklistCard : public QWidget {
    Q_OBJECT
public:
    ChecklistCard(ChecklistModel& board, QWidget* parent = nullptr);

    void setItem(const ChecklistItem& item);
    const ChecklistItem& item() const { return m_item; }
    bool isPicked() const;
    // The footer's texts as shown, left to right.
    QStringList footerTexts() const;
    QMenu* menu() const { return m_menu; }
    void openMenu(const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<ChecklistModel> m_board;
    ChecklistItem m_item;
    QLabel* m_title;
    QLabel* m_about;
    QLabel* m_number;
    StateTag* m_state;
    QLabel* m_estimate;
    QLabel* m_took;
    QMenu* m_menu;
    QPoint m_pressAt;
    bool m_pressed = false;
};
