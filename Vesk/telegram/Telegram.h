// telegram/: the Telegram bridge: one Bridge behind the free functions here. It
// owns the switches, the polling loop and a class per topic, each with its own
// header and state: the stored link, the Bot API, the conversation's turns, media,
// messages, commands, the group, reports, the Business account, the poller's claim
// and what is owed; a part reaches another only through a reference it is given.

#pragma once
#include "platform/SettingKey.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The Telegram bridge as the rest of the program sees it: each call goes to the
// one `Bridge` (telegram/Bridge.h), made on first use, or to a test's stand-in.
namespace Telegram {

class Bridge;
Bridge& shared();

// The bridge's stored switches.
inline const SettingKey<bool> onKey{"telegram.on", false};
inline const SettingKey<bool> digestsKey{"telegram.digests", false};
inline const SettingKey<bool> briefsKey{"telegram.briefs", true};
inline const SettingKey<bool> draftsKey{"mirel.drafts", true};
inline const SettingKey<bool> keepAwakeKey{"mirel.keepAwake", true};
// The day's turns: the UTC date they count for, and how many.
inline const SettingKey<QString> dayKey{"mirel.day", {}};
inline const SettingKey<qint64> turnsKey{"mirel.turns", 0};

// A bot token is set up.
bool configured();
// The user's switch for the bridge, while a bot is set up.
bool enabled();
// Stores the switch.
void setEnabled(bool on);
// One line of state for the settings window.
QString status();
// The bot's user name without "@", once the bridge knows it.
std::optional<QString> botName();
// The display name of the one person the bot answers.
std::optional<QString> ownerName();
// The Telegram Business connection, when the user connected their account.
std::optional<QString> businessID();

void share(const QString& text);
void forgetOwner();
void newConversation();
void disconnect();
// Checks a bot token and takes the bot on; `done` gets the bot's user name, none
// when the token was refused.
void setUp(const QString& token, std::function<void(const std::optional<QString>& bot)> done);

// A test stands in for the bridge: enabled, with this bot name, and whatever
// else the test sets. None goes back to the bridge.
struct StandIn {
    bool enabled = true;
    std::optional<QString> botName = std::nullopt;
    bool configured = false;
    QString status = QStringLiteral("Off");
    std::optional<QString> ownerName = std::nullopt;
    std::optional<QString> businessID = std::nullopt;
    // The actions asked of it, in order: "forgetOwner", "newConversation", "disconnect", "share".
    QStringList asked = {};
};
void setStandInForTesting(const std::optional<StandIn>& standIn);
std::optional<StandIn> standInForTesting();

}  // namespace Telegram
