#pragma once
#include "teamchat/TeamChatAttachment.h"

#include <QString>
#include <optional>

// A message typed while its chat was busy, waiting to be sent.
struct TeamQueued {
    QString text;  // as the composer would have sent it, quote header included
    std::optional<TeamChatAttachment> attachment;
    bool operator==(const TeamQueued&) const = default;
};
