#pragma once
#include "teamchat/view/ChatRowWidget.h"

// A pinned chat in the grid atop the messages list: a large avatar with the
// unread count (or the typing dots) at its corner, the title under it.
class PinTile : public ChatRowWidget {
public:
    static constexpr int height = 104;

    PinTile(const TeamChatSummary& row, bool selected, QWidget* parent = nullptr)
        : ChatRowWidget(row, selected, &PinTile::paint, &ChatRowFace::tileTip, QSize(100, height), parent)
    {
    }

    static void paint(QPainter* p, const QRectF& rect, const TeamChatSummary& row, bool selected, const QPalette& palette);
};
