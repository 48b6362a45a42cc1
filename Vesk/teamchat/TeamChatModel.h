// teamchat/: team chat, derived from the store's runs and the people roster: chats,
// threads, the list, sending and queueing, group rounds, reactions, the composer
// without widgets. The window and its parts are in view/; the panes beside the thread
// and the call's views come from higher areas by registration.

#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/Mission.h"
#include "agents/Person.h"
#include "agents/Run.h"
#include "app/Mentions.h"
#include "teamchat/ChatID.h"
#include "teamchat/Contacts.h"
#include "teamchat/Contexts.h"
#include "teamchat/DirectChat.h"
#include "teamchat/DirectChats.h"
#include "teamchat/MembersLinks.h"
#include "teamchat/Summaries.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamChatSummary.h"
#include "teamchat/TeamContact.h"
#include "teamchat/TeamLine.h"
#include "teamchat/TeamQuote.h"
#include "teamchat/ThreadParts.h"
#include "teamchat/Threads.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class AgentStore;
class TeamChatCaches;
class TeamChatState;

// Team chat keeps no store of its own: contacts, chats, threads, list rows and
// context texts are derived from the agent store's published runs and the people
// roster, each by its own namespace, all reachable here. Main thread only; what is
// kept between calls lives in caches().
namespace TeamChatModel {

// Threads, the chat list, faces and mention names kept between calls.
TeamChatCaches& caches();

using Contacts::contact;
using Contacts::contacts;
using Contacts::dmWith;
using Contacts::memberContact;
using Contacts::missions;
using Contacts::satelliteNames;
using Contacts::seatName;
using Contacts::via;
using DirectChats::directChat;
using DirectChats::directChats;
using DirectChats::directMessages;
using DirectChats::file;
using DirectChats::meetings;
using DirectChats::messagePerson;
using DirectChats::mirelConversations;
using DirectChats::reports;
using DirectChats::rounds;
using MembersLinks::Link;
using MembersLinks::Member;
using MembersLinks::dmCard;
using MembersLinks::linksIn;
using MembersLinks::members;
using MembersLinks::mention;
using MembersLinks::mentions;
using Threads::links;
using Threads::runs;
using Threads::thread;
using ThreadParts::Attendee;
using ThreadParts::Quoted;
using ThreadParts::attendees;
using ThreadParts::avatar;
using ThreadParts::dayLabel;
using ThreadParts::failure;
using ThreadParts::meetingTitle;
using ThreadParts::quoted;
using ThreadParts::splitQuote;
using Summaries::badgeCount;
using Summaries::busy;
using Summaries::listTime;
using Summaries::summaries;
using Contexts::dmContext;
using Contexts::groupNews;
using Contexts::memberContext;
using Contexts::missionContext;
using Contexts::personContext;
using Contexts::plain;

// Set by the render mode's "advanced" scene: the chat detail pane shows its advanced card.
bool& renderAdvanced();

}  // namespace TeamChatModel
