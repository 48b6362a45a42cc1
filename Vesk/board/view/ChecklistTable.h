#pragma once
#include <QPointer>
#include <QTableView>

class ChecklistModel;
class ChecklistTableModel;
class QMenu;

// The table mode: one row per item of the board in its fixed order, several
// rows selectable at once (bound to the board's selection), and a card's
// actions as the context menu of a row. It updates in place when the board
// reloads: selection, scroll position and an open menu survive.
class ChecklistTable : public QTableView {
    Q_OBJECT
public:
    explicit ChecklistTable(ChecklistModel& board, QWidget* parent = nullptr);

    ChecklistTableModel* rows() const { return m_rows; }
    // The menu of the row at a point of the viewport; false (and no menu) beside the rows.
    bool openMenu(const QPoint& at);
    QMenu* menu() const { return m_menu; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void reload();
    void applyWidths();
    void showSelection();
    void takeSelection();

    QPointer<ChecklistModel> m_board;
    ChecklistTableModel* m_rows;
    QMenu* m_menu;
    bool m_syncing = false;
    bool m_workspace = false;
    bool m_widthsSet = false;
};
