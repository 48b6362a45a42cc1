/*
 * Hashes a ticket over the same fields its defaulted equality compares, each result seeding the
 * next, so equal tickets hash equally.
 */
#include "board/MockTicket.h"

#include <QHashFunctions>

namespace {

// The mixed-in flag tells an absent value from a present but empty one.
size_t hashOptional(const std::optional<QString>& v, size_t seed)
{
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}

}  // namespace

size_t qHash(const MockTicket& t, size_t seed)
{
    seed = qHashMulti(seed, t.id, t.repo, t.title, t.about, t.estimate);
    seed = hashOptional(t.reason, seed);
    seed = t.rank ? qHashMulti(seed, true, *t.rank) : qHashMulti(seed, false);
    seed = qHashMulti(seed, t.picked, t.state);
    seed = hashOptional(t.answer, seed);
    return hashOptional(t.proof, seed);
}
