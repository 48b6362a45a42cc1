/*
 * Reads the persona's name from the settings on each call, dropping spaces and tabs at both ends;
 * a missing or blank value gives "Mirel".
 */
#include "Mirel.h"

#include "platform/Defaults.h"

namespace Mirel {

QString name()
{
    QString stored = Defaults::shared().text(QStringLiteral("mirel.name")).value_or(QString());
    qsizetype start = 0, end = stored.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(stored.at(start))) ++start;
    while (end > start && blank(stored.at(end - 1))) --end;
    stored = stored.mid(start, end - start);
    return stored.isEmpty() ? QStringLiteral("Mirel") : stored;
}

}  // namespace Mirel
