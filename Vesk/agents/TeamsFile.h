#pragma once
#include <QJsonObject>
#include <QString>

// The reader and writer of teams.json: team names mapped to {"objective": <text>}. The
// file is shared with the engine and with whoever edits it by hand, so a file
// that is there but does not hold team objectives is left as it is.
namespace TeamsFile {

QString path(const QString& dataFolder);  // <data folder>/teams.json
QString editionFile();                   // the edition's: path(Flavor::data())

// Whether every value of the object is an object of text values.
bool holdsTeams(const QJsonObject& file);

// The team's objective, or nothing when the file is missing, unreadable or not
// of the expected shape.
QString objective(const QString& file, const QString& team);

// Stores the team's objective (dropping any other keys of its entry), or removes
// the team when the objective is empty. Nothing happens for an empty team name.
// A file that cannot be read or is not of the expected shape is logged and left
// alone; false then and when the write fails.
bool setObjective(const QString& file, const QString& team, const QString& objective);

}  // namespace TeamsFile
