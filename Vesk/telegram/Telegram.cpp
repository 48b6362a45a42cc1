#include "telegram/Telegram.h"

#include "base/Log.h"

namespace Telegram {

namespace {
std::optional<StandIn>& standIn()
{
    static std::optional<StandIn> value;
    return value;
}
}  // namespace

bool enabled() { return standIn() && standIn()->enabled; }

std::optional<QString> botName()
{
    if (standIn()) return standIn()->botName;
    return std::nullopt;
}

void share(const QString& text)
{
    Q_UNUSED(text);
    Log::line(QStringLiteral("Telegram: not built in"));
}

void setStandInForTesting(const std::optional<StandIn>& value) { standIn() = value; }

}  // namespace Telegram
