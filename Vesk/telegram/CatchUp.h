#pragma once

namespace Telegram {

class BotApi;
class Owed;
class Reports;
class Turns;

// After a restart: what finished meanwhile is posted, what still runs is watched,
// and the messages left unanswered are asked again.
// `owing` takes the record of what was owed.
void catchUp(Owed& owing, Turns& turns, Reports& reports, BotApi& api);

}  // namespace Telegram
