#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"

#include <QString>
#include <optional>

// One box of the org chart: who, in what role, drawn how, and the chat a click
// opens (none: the box is inert). The caller builds the nodes.
struct OrgNode {
    QString name;
    QString role;
    TeamAvatar avatar;
    std::optional<ChatID> open;

    // A node is known by its name followed directly by its role.
    QString identity() const { return name + role; }
    bool operator==(const OrgNode&) const = default;
};
