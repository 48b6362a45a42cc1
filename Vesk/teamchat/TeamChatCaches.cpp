#include "teamchat/TeamChatCaches.h"

#include "teamchat/TeamChatModel.h"

void TeamChatCaches::clear()
{
    threads.clear();
    list.reset();
    faces.clear();
    mentions.clear();
}

TeamChatCaches& TeamChatModel::caches()
{
    // The program's one set until the owner of its long-lived objects holds it.
    static TeamChatCaches set;
    return set;
}
