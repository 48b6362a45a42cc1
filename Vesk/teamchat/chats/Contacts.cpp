/*
 * Derives the people and seats the user can talk to from the agent store, the people roster and
 * each agent's folder. contacts() builds the whole list: the assistant first, then the seats of
 * each mission that is not archived, in title order, then people without a mission. The lookups
 * build on each other: contact() searches that list, memberContact() adds people the list leaves
 * out, and dmWith() adds a placeholder for a party that is gone. Nothing is cached, so each lookup
 * rebuilds the list.
 */
#include "teamchat/chats/Contacts.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/SourcesLabel.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "base/Files.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/TeamChatTexts.h"

#include <QCollator>
#include <QFileInfo>
#include <algorithm>

namespace {

// Leaves out empty pieces so no dot is left hanging: {"on Atlas", ""} gives "on Atlas".
QString joined(const QStringList& pieces)
{
    QStringList kept;
    for (const QString& piece : pieces)
        if (!piece.isEmpty()) kept << piece;
    return kept.join(TeamChatTexts::dot);
}

// "reads …", or nothing when the record reads nothing at all.
QString readsText(const Mission::Sources& sources)
{
    if (sources == Mission::Sources()) return {};
    return QStringLiteral("reads ") + SourcesLabel::of(sources);
}

// The mark is the mere existence of an "archived" entry in the agent's folder; its content is not
// read.
bool archivedFolder(const Agent& agent)
{
    return QFileInfo::exists(agent.dir + QStringLiteral("/archived"));
}

TeamAvatar gone()
{
    return TeamAvatar::symbol(QStringLiteral("person.fill"), Palette::secondary());
}

// Keeps the id as the caller gave it, so the contact can be found again under the same id.
TeamContact personContact(const QString& id, const Person& person)
{
    return {id, person.name, person.role, TeamAvatar::initialOf(person.name, person.tint()), std::nullopt};
}

}  // namespace

QStringList Contacts::satelliteNames(const Mission& mission)
{
    QStringList names;
    if (mission.satellites)
        for (const Mission::Satellite& s : *mission.satellites) names << s.name;
    return names;
}

// The first rule that applies wins: the lead person's name, "Lead" for a team, the record's role,
// then a name for its kind. A lead id that matches nobody in the roster falls through to the later
// rules.
QString Contacts::seatName(const std::optional<Mission>& mission)
{
    if (!mission) return QStringLiteral("Agent");
    if (mission->lead)
        if (const auto person = People::shared().person(*mission->lead)) return person->name;
    if (mission->hasSatellites()) return QStringLiteral("Lead");
    if (mission->role && !mission->role->isEmpty()) return *mission->role;
    // A record without a kind counts as "orbit", which has no name of its own below and ends as
    // "Agent".
    const QString kind = mission->kind.value_or(QStringLiteral("orbit"));
    if (kind == QLatin1String("watch")) return QStringLiteral("Watcher");
    if (kind == QLatin1String("heartbeat")) return QStringLiteral("Heartbeat");
    return QStringLiteral("Agent");
}

QString Contacts::via(const QString& channel)
{
    if (channel == QLatin1String("Telegram")) return QStringLiteral("in Telegram");
    if (channel == QLatin1String("Phone")) return QStringLiteral("on a call");
    if (channel == QLatin1String("Talk")) return QStringLiteral("by voice");
    // Any other channel text, an empty one included, counts as this computer.
    return QStringLiteral("on this computer");
}

QList<Agent> Contacts::missions(const AgentStore& store)
{
    QList<Agent> list = store.allMissions();
    // A collator loads the locale's collation tables: not for a list with nothing to order.
    if (list.size() > 1) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Titles that differ only in case, such as "Atlas" and "atlas", compare equal; the stable
        // sort keeps them in the store's order.
        std::stable_sort(list.begin(), list.end(),
                         [&](const Agent& a, const Agent& b) { return collator.compare(a.title(), b.title()) < 0; });
    }
    return list;
}

QList<TeamContact> Contacts::contacts(const AgentStore& store)
{
    const People& people = People::shared();
    QList<TeamContact> out;
    out.append({QStringLiteral("mirel"), Mirel::name(), QStringLiteral("chief of staff"), TeamAvatar::mirel(), std::nullopt});

    for (const Agent& agent : missions(store)) {
        // Skips the whole mission, so an archived one lists neither its lead nor its team members.
        if (!agent.mission || archivedFolder(agent)) continue;
        const Mission& mission = *agent.mission;
        const QString seat = seatName(mission);
        const QString reads = readsText(mission.sources);
        const QString title = mission.title;
        const bool team = mission.hasSatellites();
        if (mission.lead) {
            if (const auto lead = people.person(*mission.lead)) {
                const QString detail = team ? QStringLiteral("lead of ") + title + QStringLiteral(" · reports to you")
                                            : joined({QStringLiteral("on ") + title, reads});
                out.append({agent.name, lead->name, detail, TeamAvatar::initialOf(lead->name, lead->tint()), std::nullopt});
            } else {
                QString detail;
                if (team) {
                    detail = QStringLiteral("orchestrates the team · reports to you");
                } else {
                    const QString kind = mission.kindLabel();
                    // When the kind's label is the same word as the seat, "works alone" avoids
                    // saying it twice.
                    detail = joined({kind == seat ? QStringLiteral("works alone") : kind, reads});
                }
                const QColor colour = team ? Palette::lead() : Palette::colorOfKind(mission.kind);
                // The seat is also passed as shortName, since the name here carries the mission
                // title: "Lead of Atlas" with the short name "Lead".
                out.append({agent.name, seat + QStringLiteral(" of ") + title, detail, TeamAvatar::initialOf(seat, colour), seat});
            }
        }
        if (!mission.satellites) continue;
        const QStringList names = satelliteNames(mission);
        for (const Mission::Satellite& satellite : *mission.satellites) {
            // A person id that is not in the roster is treated like none: the seat then shows its
            // own name and a colour picked from the mission's names.
            const auto person = satellite.person ? people.person(*satellite.person) : std::nullopt;
            const QString name = person ? person->name : satellite.name;
            const QColor colour = person ? person->tint() : Palette::colorOfAgent(satellite.name, names);
            // The id uses the seat's name even when a person fills it, so it does not change with
            // the person. Agent "nova" and seat "scout" give "nova/scout", which
            // TeamContact::mission() and member() take apart again.
            out.append({agent.name + QLatin1Char('/') + satellite.name, name,
                        QStringLiteral("on ") + title + QStringLiteral(" · reads ") + SourcesLabel::of(satellite.sources),
                        TeamAvatar::initialOf(name, colour), std::nullopt});
        }
    }

    for (const Person& person : people.all()) {
        // People who have a mission get no "person:" entry, so contact() does not find them under
        // that id; memberContact() does.
        if (!people.missions(person).isEmpty()) continue;
        const QString role = person.role.isEmpty() ? QStringLiteral("no mission yet") : person.role;
        out.append({QStringLiteral("person:") + person.id, person.name, joined({role, readsText(person.sources)}),
                    TeamAvatar::initialOf(person.name, person.tint()), std::nullopt});
    }
    return out;
}

std::optional<TeamContact> Contacts::contact(const QString& id, const AgentStore& store)
{
    // Builds the full list, with a disk check per mission, for one lookup; for many ids, call
    // contacts() once and search the result.
    for (const TeamContact& c : contacts(store))
        if (c.id == id) return c;
    return std::nullopt;
}

std::optional<TeamContact> Contacts::memberContact(const QString& id, const AgentStore& store)
{
    // The list comes first because its entry says more: it adds what the person reads and "no
    // mission yet" for an empty role.
    if (auto found = contact(id, store)) return found;
    if (id.startsWith(QLatin1String("person:")))
        if (const auto person = People::shared().person(id.mid(7))) return personContact(id, *person);
    return std::nullopt;
}

// None means the conversation has no turns or its first run has no `dm` file. Once an id is read,
// a contact is always returned, if need be a placeholder that keeps the id.
std::optional<TeamContact> Contacts::dmWith(const Conversation& conversation, const AgentStore& store)
{
    if (conversation.turns.isEmpty()) return std::nullopt;
    const auto identity = ChatFiles::file(conversation.turns.first().dir(), QStringLiteral("dm"));
    if (!identity) return std::nullopt;
    const QString& id = *identity;
    // Seats of archived missions are not in the list, so their conversations go on to the
    // placeholder below.
    if (auto found = memberContact(id, store)) return found;
    if (id.startsWith(QLatin1String("person:")))
        return TeamContact{id, QStringLiteral("Deleted agent"), QStringLiteral("no longer in your team"), gone(), std::nullopt};
    const QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "nova/scout" is shown as "scout"; an id with no pieces, such as "/", is shown as it is.
    return TeamContact{id, parts.isEmpty() ? id : parts.last(), QStringLiteral("no longer on a mission"), gone(), std::nullopt};
}
