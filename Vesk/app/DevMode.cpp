/*
 * Picks which developer mode a command line asks for by trying the modes in list order, and checks
 * port arguments; it hands back the match without running its job.
 */
#include "app/DevMode.h"

std::optional<DevMode::Match> DevMode::pick(const QList<DevMode>& modes, const QStringList& arguments)
{
    for (const DevMode& mode : modes) {
        const qsizetype at = arguments.indexOf(mode.flag);
        if (at < 0) continue;
        if (!mode.takesValues) return Match{&mode, {}};
        const QStringList values = arguments.mid(at + 1);
        if (values.size() < mode.needs) continue;
        if (mode.accepts && !mode.accepts(values)) continue;
        // Match points into `modes`, so the caller's list must outlive the result.
        return Match{&mode, values};
    }
    return std::nullopt;
}

bool DevMode::isPort(const QString& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value.at(i) == QLatin1Char('+') || value.at(i) == QLatin1Char('-'))) {
        negative = value.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == value.size()) return false;
    qint64 number = 0;
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        number = number * 10 + (c.unicode() - '0');
        // Checked at each digit, so number never passes 655359 and a very long argument can't
        // overflow it.
        if (number > 65535) return false;
    }
    // "-0" passes, "-1" doesn't.
    return !negative || number == 0;
}
