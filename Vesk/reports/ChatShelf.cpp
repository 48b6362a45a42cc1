/*
 * Decides whether a conversation counts as archived, from two stored id lists and the age of its
 * last turn. set() writes the lists, isArchived() reads them again on each call, and filtered()
 * applies isArchived() to a whole list.
 */
#include "reports/ChatShelf.h"

#include "platform/Defaults.h"

#include <QSet>

namespace ChatShelf {
namespace {

constexpr qint64 ageLimit = 604800;  // a week, in seconds

QSet<QString> idSet(const SettingKey<QStringList>& key)
{
    const QStringList ids = Defaults::shared().get(key);
    return QSet<QString>(ids.begin(), ids.end());
}

}  // namespace

bool isArchived(const Conversation& chat, const QDateTime& now)
{
    // Choices made by hand come before the age rule, and archivedKey wins if an id is in both
    // lists.
    if (idSet(archivedKey).contains(chat.id)) return true;
    if (idSet(keptKey).contains(chat.id)) return false;
    if (chat.turns.isEmpty()) return false;
    const std::optional<QDateTime> last = chat.turns.last().date();
    if (!last) return false;
    // Exactly 604800 seconds still counts as recent; 604801 is the first age that archives.
    if (last->secsTo(now) <= ageLimit) return false;
    return !chat.working();
}

void set(const Conversation& chat, bool archived)
{
    QSet<QString> archivedIds = idSet(archivedKey);
    QSet<QString> kept = idSet(keptKey);
    // Each branch moves the id from one set to the other, so it never stays in both.
    if (archived) {
        archivedIds.insert(chat.id);
        kept.remove(chat.id);
    } else {
        archivedIds.remove(chat.id);
        kept.insert(chat.id);
    }
    Defaults::shared().set(archivedKey, QStringList(archivedIds.begin(), archivedIds.end()));
    Defaults::shared().set(keptKey, QStringList(kept.begin(), kept.end()));
}

QList<Conversation> filtered(const QList<Conversation>& chats, const QString& status, const QDateTime& now)
{
    if (status == QLatin1String("all")) return chats;
    const bool archived = status == QLatin1String("archived");
    QList<Conversation> out;
    for (const Conversation& c : chats)
        if (isArchived(c, now) == archived) out << c;
    return out;
}

}  // namespace ChatShelf
