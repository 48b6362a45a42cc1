#pragma once
#include "teamchat/ChatRowFace.h"

#include <QWidget>

class QPalette;

// The one-line row of the slack list: small avatar, title (bold while unread),
// the vacation mark, and the typing dots or the unread count at the end.
class SlackRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 32;

    SlackRow(const TeamChatSummary& row, bool selected, QWidget* parent = nullptr);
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
