#pragma once
#include <QString>
#include <optional>

// Sends a text to the user's Telegram chat. The bridge is not built yet, so it
// is never enabled, knows no bot, and sharing only logs that it cannot.
namespace Telegram {

bool enabled();
// The bot's user name without "@", once the bridge knows it.
std::optional<QString> botName();
void share(const QString& text);

// Until the bridge exists, a test stands in for it: enabled, with this bot
// name. None goes back to no bridge.
struct StandIn {
    bool enabled = true;
    std::optional<QString> botName;
};
void setStandInForTesting(const std::optional<StandIn>& standIn);

}  // namespace Telegram
