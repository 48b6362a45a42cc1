#pragma once
#include <QString>

// Names one chat of team chat: a mission's chat (by its agent folder name), a
// meeting (by its id), a direct chat (by its id) or the assistant's chat.
struct ChatID {
    enum class Kind { mission, meeting, dm, mirel };
    Kind kind = Kind::mirel;
    QString value;  // empty for the assistant

    static ChatID mission(const QString& name) { return {Kind::mission, name}; }
    static ChatID meeting(const QString& id) { return {Kind::meeting, id}; }
    static ChatID dm(const QString& id) { return {Kind::dm, id}; }
    static ChatID mirel() { return {Kind::mirel, {}}; }

    bool operator==(const ChatID& o) const { return kind == o.kind && value == o.value; }
};
