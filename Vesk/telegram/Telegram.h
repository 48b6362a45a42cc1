#pragma once
#include <QString>

// Sends a text to the user's Telegram chat. The bridge is not built yet, so it
// is never enabled and sharing only logs that it cannot.
namespace Telegram {

bool enabled();
void share(const QString& text);

}  // namespace Telegram
