#pragma once
#include "teamchat/ChatRowFace.h"

#include <QWidget>

class QPalette;

// The two-line row of a chat in the messages and sections lists: avatar, title,
// read mark and time, then two lines of preview with the mute bell and the
// unread badge or the turned pin. Every row has the same height.
class TeamChatRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 68;

    TeamChatRow(const TeamChatSummary& row, bool selected, QWidget* parent = nullptr);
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
