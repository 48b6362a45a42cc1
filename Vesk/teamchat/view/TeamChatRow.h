#pragma once
#include "teamchat/view/ChatRowWidget.h"

// The two-line row of a chat in the messages and sections lists: avatar, title,
// read mark and time, then two lines of preview with the mute bell and the
// unread badge or the turned pin. Every row has the same height.
class TeamChatRow : public ChatRowWidget {
public:
    static constexpr int height = 68;

    TeamChatRow(const TeamChatSummary& row, bool selected, QWidget* parent = nullptr)
        : ChatRowWidget(row, selected, &TeamChatRow::paint, &ChatRowFace::slackTip, QSize(300, height), parent)
    {
    }

    static void paint(QPainter* p, const QRectF& rect, const TeamChatSummary& row, bool selected, const QPalette& palette);
};
