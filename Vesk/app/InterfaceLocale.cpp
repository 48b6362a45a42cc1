#include "app/InterfaceLocale.h"

namespace InterfaceLocale {

QLocale make(const QLocale& system)
{
    if (system.language() == QLocale::English) return system;
    const QLocale there(QLocale::English, system.territory());
    // Qt answers English in its own default territory when it has no English of that one.
    return there.language() == QLocale::English ? there : QLocale(QLocale::English);
}

void install()
{
    QLocale::setDefault(make());
}

}  // namespace InterfaceLocale
