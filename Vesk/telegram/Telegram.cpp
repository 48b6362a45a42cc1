#include "telegram/Telegram.h"

#include "base/Log.h"

namespace Telegram {

bool enabled() { return false; }

void share(const QString& text)
{
    Q_UNUSED(text);
    Log::line(QStringLiteral("Telegram: not built in"));
}

}  // namespace Telegram
