/*
 * Holds the effort picker's rows in one table that also serves the lookup from stored word to
 * shown word, so a row added there is labelled without further change.
 */
#include "agents/EffortChoices.h"

const QList<EffortChoices::Row>& EffortChoices::all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<Row> rows{{QString(), QStringLiteral("Default")},
                                 {QStringLiteral("low"), QStringLiteral("Low")},
                                 {QStringLiteral("medium"), QStringLiteral("Medium")},
                                 {QStringLiteral("high"), QStringLiteral("High")},
                                 {QStringLiteral("xhigh"), QStringLiteral("Extra high")},
                                 {QStringLiteral("max"), QStringLiteral("Max")}};
    return rows;
}

QString EffortChoices::label(const QString& effort)
{
    if (effort.isEmpty()) return QStringLiteral("Default");
    for (const Row& row : all())
        if (row.first == effort) return row.second;
    // A stored word without a row, say "turbo", still shows as something readable instead of an
    // empty label.
    return effort;
}

QString EffortChoices::advice()
{
    return QStringLiteral("Use Low or Medium for searching, reading and lookups.\n"
                          "Use High for a lead that reads every pull and writes the report. It's slower and uses more tokens.");
}
