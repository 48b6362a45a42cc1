#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The fleet pane's toolbar as data: the menus' entries, the switches' symbols
// and help texts.
namespace FleetToolbar {

struct Entry {
    QString title;
    std::optional<QString> team;  // the meeting's team; none for the divider
    bool operator==(const Entry&) const = default;
};

QString layoutHelp();
QString meetingTitle();
QString meetingHelp();
// The meeting menu shows outside the ostrilla edition while any mission is stored.
bool meetingShown(bool ostrilla, bool anyMission);
// "Team: <name>…" per team, a divider, then "Pick who's in the room…" (team "").
QList<Entry> meetingEntries(const QStringList& circles);
QString fillSymbol(bool full);
QString fillHelp(bool full);
QString hideHelp();

}  // namespace FleetToolbar
