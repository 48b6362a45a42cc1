#include "shell/NotBuilt.h"

#include "base/Log.h"


namespace NotBuilt {
namespace {
void notBuilt(const QString& what)
{
    Log::line(what + QStringLiteral(": not built in"));
}
}  // namespace

void startRelay() { notBuilt(QStringLiteral("relay")); }




QList<RenderScene> scenes()
{
    return {};
}

}  // namespace NotBuilt
