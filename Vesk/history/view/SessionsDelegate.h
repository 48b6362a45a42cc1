#pragma once
#include <QStyledItemDelegate>

class HistoryModel;
class SessionsItemModel;

// Paints the sessions column: section headers (FolderHeader for folders), the
// pinned answers row, session rows from their SessionRow, the placeholder.
class SessionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SessionsDelegate(HistoryModel& model, SessionsItemModel& items, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // Where a session row's tile lies within the row.
    static QRect tileRect(const QRect& row);

private:
    void paintFolderHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintSession(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintPinnedAnswers(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    HistoryModel& m_model;
    SessionsItemModel& m_items;
};
