/*
 * Chooses between money and tokens for showing spend, and formats token counts.
 */
#include "app/Fuel.h"

#include "platform/Defaults.h"

bool Fuel::inTokensFor(const std::optional<QString>& unit)
{
    // A missing unit reads as an empty string, which isn't "api", so tokens are the default.
    return unit.value_or(QString()) != QLatin1String("api");
}

bool Fuel::inTokens()
{
    return inTokensFor(Defaults::shared().get(unitKey));
}

QString Fuel::count(qint64 n)
{
    if (n < 1000) return QString::number(n);
    if (n < 10000) return QString::asprintf("%.1fk", double(n) / 1000.0);
    // Integer division cuts rather than rounds: 15999 gives "15k" and 999999 gives "999k".
    if (n < 1000000) return QString::number(n / 1000) + QLatin1Char('k');
    return QString::asprintf("%.1fM", double(n) / 1000000.0);
}

QString Fuel::help()
{
    return QStringLiteral(
        "Fuel: tokens are every token the runs went through (input, cache and output), which is what your "
        "subscription spends. API value is what the same runs would cost on the paid API (claude's own figure); "
        "on a subscription you don't pay it. Pick one in Settings → Appearance.");
}
