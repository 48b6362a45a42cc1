#pragma once
#include "agents/Conversation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AgentStore;

// The meeting room and Briefs without widgets: the header of each place, which
// of the assistant's conversations it lists, and each card as data.
namespace ReportsList {

enum class Place { room, briefs };

struct Header {
    QString title;
    QString icon;
    QString note;
    std::optional<QString> team;  // present: "Call a meeting" shows and calls one for this team
    bool operator==(const Header&) const = default;
};

Header header(Place place);
// Every meeting, whatever team the room's selection names, or every brief; in
// the store's order, newest activity first.
QList<Conversation> chats(Place place, const AgentStore& store);

struct Card {
    QString id;
    QString when;                   // "Mar 5, 2026 · 14:05" from the first run; empty without a date
    QString messages;               // "· 3 messages" from two runs on; else empty
    std::optional<QString> about;   // "About: <agenda>"
    std::optional<QString> room;    // "In the room: <attendees>", each by its agent's title when the store has it
    bool working = false;           // "Writing…" in place of the result
    std::optional<QString> result;  // the first run's result, when not working
    bool archived = false;          // drawn faded
    bool operator==(const Card&) const = default;
};

// The engine lists the attendees by folder name (mission-news): a person's folder
// (person-ann-1a2b) is shown by the person's name; with a store each other
// one that names an agent is shown by that agent's title (News).
Card card(const Conversation& chat, const QDateTime& now, const AgentStore* store = nullptr);

// "· <n> messages" from two runs on, else empty.
QString messages(const Conversation& chat);

}  // namespace ReportsList
