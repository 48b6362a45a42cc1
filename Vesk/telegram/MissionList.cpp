/*
 * Turns the missions in the agent store into Telegram text, as a listing for the owner and a note
 * for the chat model, and maps typed text back to a mission. The listing and the note both print
 * shortName in their /pull and /ask commands, and the lookup compares that same short name, so a
 * command copied from either is understood. Both sides of a comparison go through nameKey, which
 * makes case, spaces and punctuation irrelevant. The caller passes in the time that ages are
 * measured from.
 */
#include "telegram/MissionList.h"

#include "agents/AgentStore.h"
#include "agents/Run.h"
#include "app/AppName.h"
#include "app/RelativeDate.h"

#include <QFileInfo>
#include <QDir>

namespace Telegram {

namespace {

// The order is fixed, and an unset optional counts as off or empty. Two subreddits a and b with hn
// set give "r/a", "r/b", "HN"; with no source at all the list is empty and joins to an empty
// string.
QStringList sourcesOf(const Mission::Sources& s)
{
    QStringList out;
    for (const QString& sub : s.reddit) out << QStringLiteral("r/") + sub;
    if (s.hn) out << QStringLiteral("HN");
    if (!s.web.isEmpty()) out << QStringLiteral("web");
    if (s.mine.value_or(false)) out << QStringLiteral("your calendar and mail");
    for (const QString& number : s.track.value_or(QStringList())) out << QStringLiteral("USPS ") + number;
    return out;
}

// Builds three lines: head, sources, commands. An agent without mission data is shown as a default
// Mission, and an unset kind as "orbit", which takes the pin sign.
QString block(const AgentStore& store, const Agent& agent, const QDateTime& now)
{
    const Mission mission = agent.mission.value_or(Mission());
    const QString kind = mission.kind.value_or(QStringLiteral("orbit"));
    const QString sign = kind == QLatin1String("watch") ? QStringLiteral("👁")
                         : kind == QLatin1String("task") ? QStringLiteral("\u2611\uFE0F")
                                                         : QStringLiteral("📌");
    const QString schedule = mission.schedule ? mission.schedule->label() : QStringLiteral("no schedule");
    QString state;
    // A file named "done" in the agent's folder outranks the run history, which is then not read.
    if (QFileInfo::exists(QDir(agent.dir).filePath(QStringLiteral("done")))) {
        state = QStringLiteral("complete");
    } else {
        const QList<Run> runs = store.missionState().pulls(agent);
        // The first run in the list supplies the date. If it has none, the mission reads "not run
        // yet", just as with no runs.
        const std::optional<QDateTime> when = runs.isEmpty() ? std::nullopt : runs.first().date();
        state = !when ? QStringLiteral("not run yet")
                      : (kind == QLatin1String("watch") ? QStringLiteral("last check ") : QStringLiteral("last pull ")) +
                            RelativeDate::shortText(*when, now);
    }
    const QString head = sign + u' ' + agent.title() + QStringLiteral(" (") + mission.kindLabel().toLower() +
                         QStringLiteral(") · ") + schedule + QStringLiteral(" · ") + state;
    QString sources;
    // Satellites replace the mission's own sources here: "a: r/x, HN · b: web".
    if (mission.satellites && !mission.satellites->isEmpty()) {
        QStringList members;
        for (const Mission::Satellite& s : *mission.satellites)
            members << s.name + QStringLiteral(": ") + sourcesOf(s.sources).join(QStringLiteral(", "));
        sources = members.join(QStringLiteral(" · "));
    } else {
        sources = sourcesOf(mission.sources).join(QStringLiteral(", "));
    }
    const QString name = shortName(agent);
    return head + u'\n' + sources + QStringLiteral("\n/pull ") + name + QStringLiteral(" · /ask ") + name + QStringLiteral(" \u2026");
}

}  // namespace

QString shortName(const Agent& agent)
{
    // The prefix is 8 characters long: "mission-ai-agents" gives "ai-agents", and a name without
    // it is returned whole.
    return agent.name.startsWith(QLatin1String("mission-")) ? agent.name.mid(8) : agent.name;
}

QString nameKey(const QString& text)
{
    QString key;
    const QString lower = text.toLower();
    for (auto it = lower.cbegin(); it != lower.cend(); ++it) {
        // Whole code points, so letters outside the basic plane stay too.
        char32_t c = it->unicode();
        // A surrogate pair is tested as one code point and kept or dropped whole, with an extra
        // step past its second half. A lone surrogate falls through to the test below, where it is
        // no letter and is dropped.
        if (it->isHighSurrogate() && it + 1 != lower.cend() && (it + 1)->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(*it, *(it + 1));
            if (QChar::isLetterOrNumber(c)) key += QStringView(it, 2);
            ++it;
            continue;
        }
        if (QChar::isLetterOrNumber(c)) key += *it;
    }
    return key;
}

QString missionsList(const AgentStore& store, const QDateTime& now)
{
    const QList<Agent>& missions = store.allMissions();
    if (missions.isEmpty())
        return QStringLiteral("Nothing in flight. Make a mission in ") + AppName::shown() +
               QStringLiteral(": Chats → New mission (turn Missions on in Settings → Labs).");
    const auto flight = store.views().inFlight();
    QString header = QStringLiteral("🛰 ") + QString::number(flight.up) + QStringLiteral(" up");
    // The watching count appears from one upwards, while the count of those up is shown even at 0.
    if (flight.watching >= 1) header += QStringLiteral(" · ") + QString::number(flight.watching) + QStringLiteral(" watching");
    QStringList blocks;
    for (const Agent& agent : missions) blocks << block(store, agent, now);
    return header + QStringLiteral("\n\n") + blocks.join(QStringLiteral("\n\n"));
}

std::optional<Agent> mission(const AgentStore& store, const QString& named)
{
    const QString key = nameKey(named);
    // Every string starts with the empty string, so without this check input such as "!!" would
    // pick the first mission in the prefix pass.
    if (key.isEmpty()) return std::nullopt;
    const QList<Agent>& missions = store.allMissions();
    for (const Agent& agent : missions)
        if (nameKey(agent.title()) == key || nameKey(shortName(agent)) == key || nameKey(agent.name) == key) return agent;
    // Prefixes are tried only after no mission matched exactly, so "ai" finds a mission called
    // "ai" even when "ai agents" comes earlier. Among several prefix matches the first in store
    // order wins. The full name is left out here, since "mission" would match each name that
    // begins with "mission-".
    for (const Agent& agent : missions)
        if (nameKey(agent.title()).startsWith(key) || nameKey(shortName(agent)).startsWith(key)) return agent;
    return std::nullopt;
}

QString topicsNote(const AgentStore& store)
{
    const QList<Agent>& missions = store.allMissions();
    // The note opens with its own blank line, so it can follow other text directly; without
    // missions it is an empty string.
    if (missions.isEmpty()) return {};
    QStringList entries;
    for (const Agent& agent : missions) {
        const QString name = shortName(agent);
        entries << u'"' + agent.title() + QStringLiteral("\" (/pull ") + name + QStringLiteral(", /ask ") + name +
                       QStringLiteral(" <question>)");
    }
    return QStringLiteral("\n\nThe user also has missions (agents that pull their sources on a schedule, watch for something, "
                          "or run once): ") +
           entries.join(QStringLiteral(", ")) +
           QStringLiteral(". You can't run them yourself; when a question is really about one, suggest the command.");
}

}  // namespace Telegram
