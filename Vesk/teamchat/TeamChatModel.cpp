/*
 * Keeps one process-wide flag, false until a caller writes through the returned reference.
 */
#include "teamchat/TeamChatModel.h"

bool& TeamChatModel::renderAdvanced()
{
    static bool on = false;
    return on;
}
