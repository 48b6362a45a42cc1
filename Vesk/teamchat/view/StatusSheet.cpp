/*
 * Answers a request for the status sheet with a log line only.
 */
#include "teamchat/view/StatusSheet.h"

#include "base/Log.h"

namespace StatusSheet {
void open(const Agent&, AgentStore&)
{
    Log::line(QStringLiteral("status sheet: not built in"));
}
}  // namespace StatusSheet
