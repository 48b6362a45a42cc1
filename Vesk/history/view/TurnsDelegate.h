#pragma once
#include <QStyledItemDelegate>

// Paints the rows of the turns column's lists: section titles, turn rows (the
// prompt on up to two lines with the pin mark, then time, pictures, tool calls
// and output tokens) and pinned answers (prompt, then the session's title).
class TurnsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // Kind
        ValueRole,                    // the selection value
        TopRole,                      // the first line's text
        TimeRole,                     // a turn's time, or empty
        ImagesRole,                   // a turn's picture count
        ToolsRole,                    // a turn's tool calls
        OutRole,                      // "<k> out"
        PinRole,                      // the pin mark shows
        BottomRole,                   // a pinned answer's session title
    };
    enum class Kind { header, turn, pinnedAnswer };

    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int topHeight(const QStyleOptionViewItem& option, const QString& text, int width) const;
};
