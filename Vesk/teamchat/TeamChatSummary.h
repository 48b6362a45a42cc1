#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One row of the chat list. Identified by `id`.
struct TeamChatSummary {
    ChatID id;
    QString title;
    TeamAvatar avatar;
    QString preview;  // the latest message made plain; "" when there is none
    bool fromYou = false;
    std::optional<QString> from;  // the sender of the previewed reply
    std::optional<QDateTime> date;
    int unread = 0;
    bool working = false;
    bool pinned = false;
    bool paused = false;
    bool muted = false;
    bool archived = false;

    bool operator==(const TeamChatSummary&) const = default;
};
