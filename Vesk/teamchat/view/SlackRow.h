#pragma once
#include "teamchat/view/ChatRowWidget.h"

// The one-line row of the slack list: small avatar, title (bold while unread),
// the vacation mark, and the typing dots or the unread count at the end.
class SlackRow : public ChatRowWidget {
public:
    static constexpr int height = 32;

    SlackRow(const TeamChatSummary& row, bool selected, QWidget* parent = nullptr)
        : ChatRowWidget(row, selected, &SlackRow::paint, &ChatRowFace::slackTip, QSize(300, height), parent)
    {
    }

    static void paint(QPainter* p, const QRectF& rect, const TeamChatSummary& row, bool selected, const QPalette& palette);
};
