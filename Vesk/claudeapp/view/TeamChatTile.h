#pragma once
#include "claudeapp/view/DockTileButton.h"

// The dock's team chat tile: opens or hides the team chat.
class TeamChatTile : public DockTileButton {
    Q_OBJECT
public:
    explicit TeamChatTile(int unread, QWidget* parent = nullptr);
    void setUnread(int unread);
};
