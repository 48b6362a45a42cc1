/*
 * Builds each kind of thread line through a factory that fills only the fields its kind uses,
 * leaving the rest at their defaults. id() then reads back just the field that identifies that
 * kind, so kind and field must be set together.
 */
#include "teamchat/TeamLine.h"

TeamLine TeamLine::day(const QDateTime& date)
{
    TeamLine line;
    line.kind = Kind::day;
    line.date = date;
    return line;
}

TeamLine TeamLine::divider(const QString& conversation, const QString& label)
{
    TeamLine line;
    line.kind = Kind::divider;
    line.conversation = conversation;
    line.label = label;
    return line;
}

TeamLine TeamLine::mine(const Run& run, const std::optional<QString>& label)
{
    TeamLine line;
    line.kind = Kind::mine;
    line.run = run;
    line.label = label;
    return line;
}

TeamLine TeamLine::theirs(const Run& run, const std::optional<QString>& sender, const QColor& color, bool report)
{
    TeamLine line;
    line.kind = Kind::theirs;
    line.run = run;
    line.sender = sender;
    line.color = color;
    line.report = report;
    return line;
}

QString TeamLine::id() const
{
    switch (kind) {
    case Kind::day: {
        // Whole seconds, cut towards zero.
        const qint64 ms = date.toMSecsSinceEpoch();
        // 1999 ms after the epoch gives "day-1", so two dates within the same second share an id.
        return QStringLiteral("day-") + QString::number(ms / 1000);
    }
    case Kind::divider: return QStringLiteral("div-") + conversation;
    // A run can yield both a mine and a theirs line with the same folder; the prefixes keep their
    // ids apart.
    case Kind::mine: return QStringLiteral("me-") + run.dir();
    case Kind::theirs: return QStringLiteral("them-") + run.dir();
    }
    return {};
}
