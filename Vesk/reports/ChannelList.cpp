/*
 * Turns stored conversations into plain values for one channel's chat list: its header, its
 * conversations and a row for each. Nothing is kept between calls; the caller passes the time,
 * which goes on to ChatShelf for the archived flag.
 */
#include "reports/ChannelList.h"

#include "reports/ChatShelf.h"
#include "reports/HubLabels.h"
#include "reports/HubLists.h"
#include "reports/ReportsList.h"

namespace ChannelList {

Header header(const QString& channel)
{
    const QString title = HubLists::channelTitle(channel);
    const QString icon = HubLists::channelIcon(channel);
    return {title.isEmpty() ? channel : title, icon.isEmpty() ? QStringLiteral("bubble.left.fill") : icon};
}

QList<Conversation> chats(const QString& channel, const AgentStore& store)
{
    QList<Conversation> out;
    for (const Conversation& c : HubLists::talks(store))
        if (c.channel() == channel) out << c;
    return out;
}

Row row(const Conversation& chat, const QDateTime& now)
{
    Row out;
    out.id = chat.id;
    out.waiting = chat.waiting();
    out.archived = ChatShelf::isArchived(chat, now);
    // The id and the two flags are already set here; first() and last() below need at least one
    // turn.
    if (chat.turns.isEmpty()) return out;
    out.question = chat.turns.first().question;
    if (std::optional<QString> result = chat.turns.last().result()) {
        // The pair goes first, so "a\r\nb" becomes "a b"; replacing '\n' first would leave the
        // '\r' behind.
        result->replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        result->replace(QLatin1Char('\n'), QLatin1Char(' '));
        out.answer = result->trimmed();
    }
    if (const std::optional<QDateTime> date = chat.turns.last().date()) out.when = HubLabels::when(*date);
    const QString count = ReportsList::messages(chat);
    if (!count.isEmpty()) out.when += QLatin1Char(' ') + count;
    return out;
}

}  // namespace ChannelList
