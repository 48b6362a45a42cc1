/*
 * Supplies the toolbar's words, symbols and menu entries as plain values; the caller passes in the
 * flags and team names that decide them.
 */
#include "fleet/FleetToolbar.h"

namespace FleetToolbar {

QString layoutHelp() { return QStringLiteral("How to lay the fleet out"); }
QString meetingTitle() { return QStringLiteral("Meeting room"); }
QString meetingHelp()
{
    return QStringLiteral("Call a team's leads together: their memory and latest reports, and the decisions only you can make");
}

bool meetingShown(bool ostrilla, bool anyMission) { return !ostrilla && anyMission; }

QList<Entry> meetingEntries(const QStringList& circles)
{
    QList<Entry> entries;
    for (const QString& team : circles) entries << Entry{QStringLiteral("Team: ") + team + QStringLiteral("…"), team};
    // Having no team marks the divider, while the picker below has an empty one, so test for
    // presence before reading the name. Without circles these two entries remain.
    entries << Entry{QString(), std::nullopt};
    entries << Entry{QStringLiteral("Pick who's in the room…"), QString()};
    return entries;
}

// Like fillHelp, this describes what a click would do, not the present state.
QString fillSymbol(bool full)
{
    return full ? QStringLiteral("arrow.down.right.and.arrow.up.left") : QStringLiteral("arrow.up.left.and.arrow.down.right");
}

QString fillHelp(bool full)
{
    return full ? QStringLiteral("Back to the chart beside your reading") : QStringLiteral("Fill the window with the chart");
}

QString hideHelp() { return QStringLiteral("Hide the chart"); }

}  // namespace FleetToolbar
