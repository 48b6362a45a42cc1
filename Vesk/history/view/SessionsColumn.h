#pragma once
#include "base/Later.h"

#include <QTreeView>
#include <QPointer>
#include <QWidget>
#include <optional>

class HistoryModel;
class QLabel;
class QLineEdit;
class QToolButton;
class SessionsDelegate;
class SessionsItemModel;

// The tree of the sessions column: sections with their rows, folder headers
// that open and close and light up under a drag.
class SessionsTree : public QTreeView {
    Q_OBJECT
public:
    SessionsTree(HistoryModel& model, SessionsItemModel& items, QWidget* parent = nullptr);

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    void leaveFolder();
    HistoryModel& m_model;
    SessionsItemModel& m_items;
};

// The left column of the history window: search, the sessions list, the
// other-account notice and the filter and new-folder controls.
class SessionsColumn : public QWidget {
    Q_OBJECT
public:
    explicit SessionsColumn(HistoryModel& model, QWidget* parent = nullptr);

    SessionsTree* tree() const { return m_tree; }
    SessionsItemModel* items() const { return m_items; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* filterButton() const { return m_filter; }
    QToolButton* newFolderButton() const { return m_newFolder; }
    QWidget* notice() const { return m_notice; }
    QLabel* noticeText() const { return m_noticeText; }
    // Over the empty list once it is read: "No sessions yet", or that none matches.
    QLabel* emptyText() const { return m_empty; }

    // Brings the list in line with the model now (it otherwise follows on the
    // next turn of the event loop, once for many changes).
    void sync();

private:
    void showSelection();
    void userSelected();
    void contextMenu(const QPoint& at);
    void refreshControls();

    HistoryModel& m_model;
    SessionsItemModel* m_items;
    SessionsDelegate* m_delegate;
    SessionsTree* m_tree;
    QLineEdit* m_search;
    QWidget* m_notice;
    QLabel* m_noticeText;
    QPointer<QLabel> m_empty;  // the tree's, gone with it as the column is torn down
    QWidget* m_noticeLine;
    QToolButton* m_filter;
    QToolButton* m_newFolder;
    Coalesced m_sync{this, [this] { sync(); }};
    bool m_syncing = false;
    std::optional<int> m_scrollBeforeReading;  // where the list stood when a reload began
};
