/*
 * Prepares a draft's agents for display and builds the targets that open the agent editor on them.
 * tiles() turns each agent into a tile, with reads() supplying the source line. Targets from
 * edit() and newAgent() name no mission, so HubCommit::commit() applies their result to the host's
 * draft.
 */
#include "missions/DraftTiles.h"

#include "agents/People.h"
#include "app/Palette.h"

#include <QSet>
#include <QUuid>

namespace DraftTiles {

QString reads(const MissionDraft::Satellite& s)
{
    QStringList parts;
    // The prefix is put once before the whole list: "ClaudeAI, LocalLLaMA" shows as "r/ClaudeAI,
    // LocalLLaMA".
    if (!s.reddit.isEmpty()) parts << QStringLiteral("r/") + s.reddit;
    if (!s.hn.isEmpty()) parts << QStringLiteral("HN “") + s.hn + QStringLiteral("”");
    if (!s.web.isEmpty()) parts << s.web;
    return parts.isEmpty() ? QStringLiteral("tap to set what it reads") : parts.join(QStringLiteral(" · "));
}

QList<Tile> tiles(const MissionDraft& draft, const People& people)
{
    const QList<QColor> colors = Palette::agentColors();
    const qsizetype n = draft.satellites.size();
    QList<Tile> out;
    for (qsizetype i = 0; i < n; ++i) {
        const MissionDraft::Satellite& s = draft.satellites.at(i);
        Tile t;
        t.id = s.id;
        t.name = s.name.isEmpty() ? QStringLiteral("new agent") : s.name;
        t.reads = reads(s);
        // A lone agent leads nobody, so it gets no mark.
        t.lead = i == 0 && n > 1;
        t.note = t.lead ? QStringLiteral("lead · ") + t.reads : t.reads;
        const std::optional<Person> person = s.person ? people.person(*s.person) : std::nullopt;
        // Agents beyond the palette start over at its first colour; the palette must not be empty,
        // or the remainder would divide by zero.
        t.color = person ? person->tint() : colors.at(i % colors.size());
        out << t;
    }
    return out;
}

QList<Person> addable(const MissionDraft& draft, const People& people)
{
    QSet<QString> taken;
    // Agents without a person block nobody.
    for (const MissionDraft::Satellite& s : draft.satellites)
        if (s.person) taken << *s.person;
    QList<Person> out;
    for (const Person& p : people.all())
        if (!taken.contains(p.id)) out << p;
    return out;
}

AgentEditTarget edit(const MissionDraft& draft, int index)
{
    std::optional<MissionDraft::Satellite> initial;
    if (index >= 0 && index < draft.satellites.size()) initial = draft.satellites.at(index);
    return AgentEditTarget{QUuid::createUuid(), std::nullopt, index, initial};
}

AgentEditTarget newAgent()
{
    // Without an index, a result is appended to the draft and a cancelled edit changes nothing.
    return AgentEditTarget{QUuid::createUuid(), std::nullopt, std::nullopt, MissionDraft::Satellite()};
}

}  // namespace DraftTiles
