/*
 * Looks up and changes one team's objective in a JSON file, loading the whole table afresh on each
 * call. Reading and writing both go through holdsTeams, so a file with one odd value is neither
 * used nor overwritten. A change touches one entry in memory and then replaces the file, which
 * carries the other teams over.
 */
#include "agents/TeamsFile.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"

namespace TeamsFile {

QString path(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/teams.json");
}

QString editionFile()
{
    return path(Flavor::data());
}

bool holdsTeams(const QJsonObject& file)
{
    // An empty object passes, while {"a": {"objective": 3}} fails on the number.
    for (auto team = file.begin(); team != file.end(); ++team) {
        if (!team->isObject()) return false;
        const QJsonObject entry = team->toObject();
        for (auto value = entry.begin(); value != entry.end(); ++value)
            if (!value->isString()) return false;
    }
    return true;
}

QString objective(const QString& file, const QString& team)
{
    const auto teams = Json::readObject(file);
    // One value of another shape and the file holds no teams at all.
    if (!teams || !holdsTeams(*teams)) return {};
    // A team that is not listed gives an undefined value, which turns into an empty object and
    // then an empty string.
    return teams->value(team).toObject().value(QStringLiteral("objective")).toString();
}

bool setObjective(const QString& file, const QString& team, const QString& objective)
{
    if (team.isEmpty()) return false;
    const auto bytes = Files::contents(file);
    if (bytes.isUnreadable()) {
        Log::line(QStringLiteral("teams: could not read ") + file + QStringLiteral(": ") + bytes.reason()
                  + QStringLiteral("; left as it is"));
        return false;
    }
    // Stays empty when there are no bytes and no read error, so the first objective starts a new
    // table.
    QJsonObject teams;
    // An empty file holds no teams yet; anything else must be a table of teams.
    if (bytes.hasValue() && !bytes->trimmed().isEmpty()) {
        const auto parsed = Json::parseObject(*bytes);
        if (!parsed || !holdsTeams(*parsed)) {
            Log::line(QStringLiteral("teams: ") + file + QStringLiteral(" does not hold team objectives; left as it is"));
            return false;
        }
        teams = *parsed;
    }
    if (objective.isEmpty())
        teams.remove(team);
    else
        teams.insert(team, QJsonObject{{QStringLiteral("objective"), objective}});
    QString error;
    if (!Files::writeAtomic(file, Json::write(teams), Files::Private, &error)) {
        Log::line(QStringLiteral("teams: could not write ") + file + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}

}  // namespace TeamsFile
