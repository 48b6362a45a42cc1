#include "teamchat/TeamChatCaches.h"

#include "teamchat/TeamChatModel.h"
#include "base/Owner.h"

void TeamChatCaches::clear()
{
    threads.clear();
    list.reset();
    faces.clear();
    mentions.clear();
}

TeamChatCaches& TeamChatModel::caches()
{
    return Owner::current().get<TeamChatCaches>([] { return new TeamChatCaches; });
}
