#pragma once
#include "agents/Conversation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AgentStore;

// One channel of the assistant's conversations without widgets: its header,
// the conversations held on it, and each row as data.
namespace ChannelList {

struct Header {
    QString title;  // the channel's title, else its name
    QString icon;   // the channel's symbol, else "bubble.left.fill"
    bool operator==(const Header&) const = default;
};

Header header(const QString& channel);
// The assistant's talks (no briefs, no meetings) held on `channel`, newest activity first.
QList<Conversation> chats(const QString& channel, const AgentStore& store);

struct Row {
    QString id;
    QString question;               // the first run's; empty without runs
    bool waiting = false;           // an answer not yet seen: drawn semibold
    std::optional<QString> answer;  // the last run's result as one running text
    QString when;                   // "Mar 5, 2026 at 14:05 · 2 messages"
    bool archived = false;          // drawn faded
    bool operator==(const Row&) const = default;
};

Row row(const Conversation& chat, const QDateTime& now);

}  // namespace ChannelList
