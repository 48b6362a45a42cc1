#pragma once
#include <QHashFunctions>
#include <QString>
#include <optional>

// Names one chat of team chat: a mission's chat (by its agent folder name), a
// meeting (by its id), a direct chat (by its id) or the assistant's chat. How every
// chat is stored and compared goes through its key text,
// "mirel", "mission:<agent>", "meeting:<id>" or "dm:<id>".
struct ChatID {
    enum class Kind { mission, meeting, dm, mirel };

    Kind kind = Kind::mirel;
    QString value;  // empty for the assistant's chat

    static ChatID mirel() { return {Kind::mirel, {}}; }
    static ChatID mission(const QString& agent) { return {Kind::mission, agent}; }
    static ChatID meeting(const QString& id) { return {Kind::meeting, id}; }
    static ChatID dm(const QString& id) { return {Kind::dm, id}; }

    QString key() const;
    // The chat a key names; nothing for a key that names none (exact and case-sensitive).
    static std::optional<ChatID> fromKey(const QString& key);

    bool operator==(const ChatID& other) const
    {
        return kind == other.kind && (kind == Kind::mirel || value == other.value);
    }
};

inline size_t qHash(const ChatID& id, size_t seed = 0)
{
    return qHashMulti(seed, int(id.kind), id.kind == ChatID::Kind::mirel ? QString() : id.value);
}
