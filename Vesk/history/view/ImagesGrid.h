#pragma once
#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

class HistoryModel;

// The Images tab: one 100-point tile per picture of the session's turns, in
// turn order, made as the tiles come into view. A click outlines the picture
// and picks its turn; a double click opens the file.
class ImagesGrid : public QListView {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, TurnRole };
    static constexpr qreal tile = 100;

    explicit ImagesGrid(HistoryModel& model, QWidget* parent = nullptr);
    QStandardItemModel* cells() const { return m_cells; }
    void sync();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void picked(const QModelIndex& index);
    HistoryModel& m_model;
    QStandardItemModel* m_cells;
};

// Paints one cell: the thumbnail from the cache (asked for once when missing)
// and the accent outline of the picked picture.
class ImagesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ImagesDelegate(HistoryModel& model, QListView* view);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Pictures that could not be made are asked for again.
    void forget() { m_asked.clear(); }

private:
    HistoryModel& m_model;
    QListView* m_view;
    mutable QSet<QString> m_asked;
};
