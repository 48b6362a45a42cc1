/*
 * A thread's answers about itself are worked out from its turns at each call, with nothing stored.
 * The oldest turn settles the channel and holds the meeting's files, while the newest tells
 * whether work goes on.
 */
#include "agents/Conversation.h"

QString Conversation::channel() const
{
    const QString kind = turns.isEmpty() ? QString() : turns.first().kind.value_or(QString());
    if (kind == QLatin1String("phone")) return QStringLiteral("Phone");
    if (kind == QLatin1String("telegram")) return QStringLiteral("Telegram");
    if (kind == QLatin1String("voice")) return QStringLiteral("Talk");
    // No turns, a first turn without a kind and any other kind all end here.
    return QStringLiteral("Mac");
}

bool Conversation::working() const
{
    return !turns.isEmpty() && turns.last().status == QLatin1String("working");
}

bool Conversation::waiting() const
{
    // An older answer can stay unseen after a newer turn has begun, so looking at the last turn is
    // not enough.
    for (const Run& turn : turns)
        if (turn.status == QLatin1String("done") && !turn.seen) return true;
    return false;
}

std::optional<QString> Conversation::agenda() const
{
    if (turns.isEmpty()) return std::nullopt;
    return RunFiles::settledWord(turns.first().file(QStringLiteral("agenda")));
}

QStringList Conversation::attendees() const
{
    if (turns.isEmpty()) return {};
    const auto text = RunFiles::settledWord(turns.first().file(QStringLiteral("attendees")));
    if (!text) return {};
    return text->split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

size_t qHash(const Conversation& conversation, size_t seed)
{
    return qHashRange(conversation.turns.begin(), conversation.turns.end(), qHash(conversation.id, seed));
}
