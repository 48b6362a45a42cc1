/*
 * Splits the chat agent's conversations into talks, briefs and meetings, and maps chat channels to
 * icons and titles. Each grouping fetches the conversations through assistant() and filters them
 * by the kind of their first turn, keeping the store's order. Nothing is cached between calls, and
 * without a chat agent every list is empty. The channel functions share no state with this; they
 * match the exact strings that channels() returns.
 */
#include "reports/HubLists.h"

#include "agents/AgentStore.h"
#include "app/Mirel.h"

#include <QHash>

namespace HubLists {
namespace {

QString firstKind(const Conversation& chat)
{
    // first() must not be called on an empty list. A conversation without turns gets an empty
    // kind, as does a first turn without one, so both count as talks.
    if (chat.turns.isEmpty()) return {};
    return chat.turns.first().kind.value_or(QString());
}

QList<Conversation> assistant(const AgentStore& store)
{
    const std::optional<Agent> chat = store.views().chatAgent();
    return chat ? store.views().conversations(chat->name) : QList<Conversation>();
}

QList<Conversation> ofKind(const AgentStore& store, const QString& kind)
{
    QList<Conversation> out;
    for (const Conversation& c : assistant(store))
        if (firstKind(c) == kind) out << c;
    return out;
}

}  // namespace

QList<Conversation> talks(const AgentStore& store)
{
    QList<Conversation> out;
    for (const Conversation& c : assistant(store)) {
        const QString kind = firstKind(c);
        // Talks are defined by exclusion: a kind other than these two shows up here without
        // further changes.
        if (kind != QLatin1String("brief") && kind != QLatin1String("board")) out << c;
    }
    return out;
}

QList<Conversation> briefs(const AgentStore& store) { return ofKind(store, QStringLiteral("brief")); }
QList<Conversation> allMeetings(const AgentStore& store) { return ofKind(store, QStringLiteral("board")); }

QStringList rooms(const AgentStore& store)
{
    QStringList out;
    for (const Conversation& c : allMeetings(store)) {
        // first() needs no check here, because allMeetings() keeps only conversations whose first
        // turn has the kind "board". A meeting with no circle word counts as team "", which is
        // listed once like a named team.
        const QString team = RunFiles::word(c.turns.first().file(QStringLiteral("circle"))).value_or(QString());
        if (!out.contains(team)) out << team;
    }
    return out;
}

const QStringList& channels()
{
    static const QStringList list{QStringLiteral("Mac"), QStringLiteral("Telegram"), QStringLiteral("Phone"),
                                  QStringLiteral("Talk")};
    return list;
}

QString channelIcon(const QString& channel)
{
    static const QHash<QString, QString> icons{{QStringLiteral("Mac"), QStringLiteral("bubble.left.fill")},
                                               {QStringLiteral("Telegram"), QStringLiteral("paperplane.fill")},
                                               {QStringLiteral("Phone"), QStringLiteral("phone.fill")},
                                               {QStringLiteral("Talk"), QStringLiteral("waveform")}};
    return icons.value(channel);
}

QString channelTitle(const QString& channel)
{
    if (channel == QLatin1String("Mac")) return QStringLiteral("On this computer");
    if (channel == QLatin1String("Telegram")) return QStringLiteral("Telegram");
    if (channel == QLatin1String("Phone")) return QStringLiteral("Phone calls");
    if (channel == QLatin1String("Talk")) return QStringLiteral("Talk to ") + Mirel::name();
    return {};
}

}  // namespace HubLists
