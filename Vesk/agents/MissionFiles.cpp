/*
 * Turns agent folders into Agent records and writes a mission back into its folder. Listing takes
 * an entry through persona.md, mission.json, agent.json and the archived entry in turn and drops
 * it at the first that rules it out. Saving reads the current mission.json first, so that encoding
 * can merge its unknown keys, and only then replaces the file.
 */
#include "agents/MissionFiles.h"

#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"

#include <QDir>
#include <QFileInfo>

namespace MissionFiles {

namespace {

// The first persona line starting with "> " gives the summary, without that mark: "> Reads the
// news" becomes "Reads the news". With no such line the summary is empty.
QString summaryOf(const QString& persona)
{
    for (const QString& line : persona.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("> "))) return line.mid(2);
    return {};
}

}  // namespace

QList<Agent> allMissions(const QString& agentsFolder)
{
    QList<Agent> out;
    const QStringList names = QDir(agentsFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                            QDir::Name);
    for (const QString& name : names) {
        const QString dir = agentsFolder + QLatin1Char('/') + name;
        const auto persona = Files::read(dir + QStringLiteral("/persona.md"));
        if (!persona) continue;
        const auto mission = Mission::read(dir + QStringLiteral("/mission.json"));
        if (!mission) continue;
        const QJsonObject settings = Json::readObject(dir + QStringLiteral("/agent.json")).value_or(QJsonObject());
        // Only a JSON true hides the agent; the text "true" or the number 1 does not. Empty
        // settings leave it listed.
        if (settings.value(QStringLiteral("hidden")) == QJsonValue(true)) continue;
        if (QFileInfo::exists(dir + QStringLiteral("/archived"))) continue;
        Agent agent;
        agent.name = name;
        const QJsonValue icon = settings.value(QStringLiteral("icon"));
        agent.icon = icon.isString() ? icon.toString() : QStringLiteral("person.crop.circle");
        agent.summary = summaryOf(QString::fromUtf8(*persona));
        agent.dir = dir;
        agent.mission = mission;
        out << agent;
    }
    return out;
}

bool save(const QString& agentsFolder, const Mission& mission, const QString& name)
{
    const auto dir = Files::childPath(agentsFolder, name);
    const QString failed = QStringLiteral("mission: could not save ") + name;
    if (!dir || name.contains(QLatin1Char('/'))) {
        Log::line(failed);
        return false;
    }
    const QString path = *dir + QStringLiteral("/mission.json");
    const auto onDisk = Json::objectFile(path);
    // Writing over a file that could not be read would lose its unknown keys, so the save stops
    // before that.
    if (onDisk.isUnreadable()) {
        Log::line(failed + QStringLiteral(": ") + onDisk.reason());
        return false;
    }
    QString why;
    if (!Files::writeAtomic(path, mission.encode(onDisk.value()), Files::Private, &why)) {
        Log::line(failed + QStringLiteral(": ") + why);
        return false;
    }
    return true;
}

}  // namespace MissionFiles
