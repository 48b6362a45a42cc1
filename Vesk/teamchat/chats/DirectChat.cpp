/*
 * Derives what a one-to-one or group chat shows from its members and the runs in its
 * conversations. Title, icon and colour all depend on home(), which picks the folder whose small
 * files describe the group, and avatar() builds on icon() and color() in turn. Nothing is stored
 * between calls, so each answer follows the conversations as they stand.
 */
#include "teamchat/chats/DirectChat.h"

#include "agents/Person.h"
#include "base/Text.h"
#include "teamchat/ChatFiles.h"

#include <algorithm>

QString DirectChat::title() const
{
    if (const auto folder = home())
        if (const auto name = ChatFiles::file(*folder, QStringLiteral("group-name"))) return *name;
    if (members.isEmpty()) return {};
    if (members.size() == 1) return members.first().name;
    QStringList names;
    for (const TeamContact& m : members) names << m.name;
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" & ") + last;
}

TeamAvatar DirectChat::avatar() const
{
    // A lone member's own picture wins, so the icon and colour files are not consulted for a
    // one-to-one chat.
    if (members.size() == 1) return members.first().avatar;
    if (const auto emoji = icon()) return TeamAvatar::emoji(*emoji, color());
    QList<TeamAvatar> faces;
    for (const TeamContact& m : members) faces << m.avatar;
    return TeamAvatar::group(faces, color());
}

QList<Run> DirectChat::turns() const
{
    QList<Run> all;
    for (const Conversation& c : convs) all += c.turns;
    // Run ids are compared as text across conversations; runs with equal ids keep the order of
    // their conversations.
    std::stable_sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.id < b.id; });
    return all;
}

std::optional<QString> DirectChat::home() const
{
    const Run* earliest = nullptr;
    for (const Conversation& c : convs) {
        if (c.turns.isEmpty()) continue;
        // Only first turns are compared, which relies on each conversation listing its turns
        // oldest first. The pointer looks into convs, so no run is copied.
        if (!earliest || c.turns.first().id < earliest->id) earliest = &c.turns.first();
    }
    if (!earliest) return std::nullopt;
    return earliest->dir();
}

std::optional<QString> DirectChat::icon() const
{
    const auto folder = home();
    if (!folder) return std::nullopt;
    const auto text = ChatFiles::file(*folder, QStringLiteral("group-icon"));
    if (!text) return std::nullopt;
    return Text::firstCharacter(*text);
}

std::optional<QColor> DirectChat::color() const
{
    const auto folder = home();
    if (!folder) return std::nullopt;
    const auto name = ChatFiles::file(*folder, QStringLiteral("group-color"));
    if (!name) return std::nullopt;
    for (const Person::Swatch& swatch : Person::colors())
        if (swatch.name == *name) return swatch.color;
    return std::nullopt;
}

bool DirectChat::working() const
{
    for (const Conversation& c : convs)
        if (!c.turns.isEmpty() && c.turns.last().status == QLatin1String("working")) return true;
    return false;
}
