/*
 * Derives an agent's display title and a hash over the fields its equality compares.
 */
#include "agents/Agent.h"

#include "base/Text.h"
#include "app/Mirel.h"

QString Agent::title() const
{
    if (mission) return mission->title;
    if (name == QLatin1String("chat")) return Mirel::name();
    return Text::capitalizeWords(name);
}

size_t qHash(const Agent& agent, size_t seed)
{
    seed = qHashMulti(seed, agent.name, agent.icon, agent.summary, agent.dir);
    // Mixing in true or false first separates having a mission from having none.
    return agent.mission ? qHash(*agent.mission, qHash(true, seed)) : qHash(false, seed);
}
