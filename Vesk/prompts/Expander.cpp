#include "prompts/Expander.h"

#include "platform/ClaudeMatch.h"

const QStringList& Expander::claudeApps()
{
    static const QStringList apps{ClaudeMatch::appId};
    return apps;
}
