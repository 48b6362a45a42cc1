#pragma once
#include "teamchat/ChatRowFace.h"

#include <QWidget>

class QPalette;

// A pinned chat in the grid atop the messages list: a large avatar with the
// unread count (or the typing dots) at its corner, the title under it.
class PinTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 104;

    PinTile(const TeamChatSummary& row, bool selected, QWidget* parent = nullptr);
    void set(const TeamChatSummary& row, bool selected);
    const ChatRowFace& face() const { return m_face; }
    QSize sizeHint() const override;

    static void paint(QPainter* p, const QRectF& rect, const TeamChatSummary& row, bool selected, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TeamChatSummary m_row;
    ChatRowFace m_face;
    bool m_selected;
};
