#pragma once
#include "teamchat/chats/DirectChat.h"
#include "teamchat/TeamContact.h"

#include <QList>
#include <QString>
#include <QStringList>

class AgentStore;

// Who answers a message in a group chat, and in what order.
namespace GroupPick {
// The lower-cased forms by which a member can be addressed (at least 2 characters each).
QStringList names(const TeamContact& contact);
// The member's topic words: its detail, the profile of the person behind it, fixed words.
QStringList keywords(const TeamContact& contact, const AgentStore& store);
// Who answers the message, in answering order; empty only for a group without members.
QList<TeamContact> pick(const QString& text, const DirectChat& chat, const AgentStore& store);
}  // namespace GroupPick
