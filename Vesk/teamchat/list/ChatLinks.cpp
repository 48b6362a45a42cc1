/*
 * Builds the app's own links to chats and the identifiers a user can copy. link() and ident() both
 * switch on the kind of chat and ask personOf() first for a direct chat, so a chat with one known
 * person is named by that person instead of by its own id. The member lists come through the
 * `chats` function, which lets a caller supply its own.
 */
#include "teamchat/list/ChatLinks.h"

#include "agents/People.h"
#include "teamchat/list/TeamChatStart.h"

#include <QUrl>

namespace ChatLinks {
namespace {

QString encoded(const QString& part)
{
    // Percent-encoding yields plain ASCII, so reading it as Latin-1 loses nothing. A slash is
    // encoded too: "a/b" becomes "a%2Fb" and stays one path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// The person of a direct chat whose only member is a person.
std::optional<Person> personOf(const QString& dmID, const AgentStore& store, const ChatMembers& chats)
{
    for (const TeamChatStart::DirectChatIDs& chat : chats(store)) {
        if (chat.id != dmID) continue;
        // A group, like a chat that is not listed, has no single person; callers then fall back to
        // the chat's own id.
        if (chat.members.size() != 1) return std::nullopt;
        return People::shared().personFor(chat.members.first());
    }
    return std::nullopt;
}

}  // namespace

QString scheme(Flavor flavor)
{
    switch (flavor) {
    case Flavor::ostrilla: return QStringLiteral("quindle");
    case Flavor::tavlin: return QStringLiteral("tavlin");
    case Flavor::tromble: break;
    }
    return QStringLiteral("tromble");
}

QString scheme()
{
    return scheme(Flavor::current());
}

std::optional<QString> link(const ChatID& chat, const AgentStore& store, const ChatMembers& chats)
{
    const QString base = scheme() + QStringLiteral("://");
    switch (chat.kind) {
    case ChatID::Kind::mission: return base + QStringLiteral("chat/mission/") + encoded(chat.value);
    case ChatID::Kind::meeting: return std::nullopt;
    case ChatID::Kind::mirel: return base + QStringLiteral("chat/mirel");
    case ChatID::Kind::dm:
        if (const auto person = personOf(chat.value, store, chats)) return base + QStringLiteral("agent/") + encoded(person->id);
        return base + QStringLiteral("chat/dm/") + encoded(chat.value);
    }
    return std::nullopt;
}

QString ident(const ChatID& chat, const AgentStore& store, const ChatMembers& chats)
{
    switch (chat.kind) {
    case ChatID::Kind::mission: return QStringLiteral("mission:") + chat.value;
    case ChatID::Kind::meeting: return QStringLiteral("meeting:") + chat.value;
    case ChatID::Kind::mirel: return QStringLiteral("mirel");
    case ChatID::Kind::dm:
        if (const auto person = personOf(chat.value, store, chats)) return person->id;
        return QStringLiteral("dm:") + chat.value;
    }
    return {};
}

}  // namespace ChatLinks
