/*
 * Makes an avatar from a name, and hashes avatars over the same fields their equality compares.
 */
#include "teamchat/TeamAvatar.h"

#include "base/Text.h"

#include <QHashFunctions>

TeamAvatar TeamAvatar::initialOf(const QString& name, const QColor& color)
{
    return initial(Text::firstCharacter(name).toUpper(), color);
}

size_t qHash(const TeamAvatar& avatar, size_t seed)
{
    size_t h = qHashMulti(seed, int(avatar.kind), avatar.text, avatar.color.has_value(),
                          avatar.color ? avatar.color->rgba64().operator quint64() : quint64(0));
    // Each hash seeds the next, so member order counts, as it does in operator==; nested groups
    // recurse.
    for (const TeamAvatar& member : avatar.members) h = qHash(member, h);
    return h;
}
