/*
 * Owns the one installed set of parts in a function-local static; installing another destroys the
 * old, so keep no pointer from installed.
 */
#include "teamchat/view/TeamChatParts.h"

namespace {

std::unique_ptr<TeamChatParts>& installedParts()
{
    static std::unique_ptr<TeamChatParts> parts;
    return parts;
}

}  // namespace

TeamChatParts* TeamChatParts::installed()
{
    return installedParts().get();
}

void TeamChatParts::install(std::unique_ptr<TeamChatParts> parts)
{
    installedParts() = std::move(parts);
}
