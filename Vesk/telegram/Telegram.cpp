#include "telegram/Telegram.h"

#include "base/Log.h"
#include "platform/Defaults.h"

namespace Telegram {

namespace {
std::optional<StandIn>& standIn()
{
    static std::optional<StandIn> value;
    return value;
}

void notBuilt() { Log::line(QStringLiteral("telegram: not built in")); }
}  // namespace

bool configured() { return standIn() && standIn()->configured; }

bool enabled() { return standIn() && standIn()->enabled; }

void setEnabled(bool on)
{
    Defaults::shared().set(onKey, on);
    if (standIn()) standIn()->enabled = on;
}

QString status() { return standIn() ? standIn()->status : QStringLiteral("Off"); }

std::optional<QString> botName()
{
    if (standIn()) return standIn()->botName;
    return std::nullopt;
}

std::optional<QString> ownerName()
{
    if (standIn()) return standIn()->ownerName;
    return std::nullopt;
}

std::optional<QString> businessID()
{
    if (standIn()) return standIn()->businessID;
    return std::nullopt;
}

void share(const QString& text)
{
    Q_UNUSED(text);
    Log::line(QStringLiteral("Telegram: not built in"));
}

void forgetOwner() { notBuilt(); }
void newConversation() { notBuilt(); }
void disconnect() { notBuilt(); }
void setUp(const QString& token, std::function<void(const std::optional<QString>& bot)> done)
{
    Q_UNUSED(token);
    if (done) done(std::nullopt);
}

void setStandInForTesting(const std::optional<StandIn>& value) { standIn() = value; }

}  // namespace Telegram
