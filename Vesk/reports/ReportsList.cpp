/*
 * Supplies the heading, conversations and card data for the meeting room and Briefs. chats() picks
 * the list by place, and card() turns one conversation into display text, taking date and result
 * from its first turn. The store is optional for a card; without it only people's names are
 * resolved.
 */
#include "reports/ReportsList.h"

#include "app/Clock.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/StoreViews.h"
#include "app/Mirel.h"
#include "reports/ChatShelf.h"
#include "reports/HubLabels.h"
#include "reports/HubLists.h"

namespace ReportsList {

Header header(Place place)
{
    if (place == Place::room)
        return {QStringLiteral("Meeting room"), QStringLiteral("person.3.fill"),
                QStringLiteral("Call anyone in on a topic; the notes, decisions and action items land here. Newest first."),
                QString()};
    return {QStringLiteral("Briefs"), QStringLiteral("newspaper.fill"),
            Mirel::name() + QStringLiteral("'s summary of every mission's latest report, newest first."), std::nullopt};
}

QList<Conversation> chats(Place place, const AgentStore& store)
{
    return place == Place::room ? HubLists::allMeetings(store) : HubLists::briefs(store);
}

QString messages(const Conversation& chat)
{
    // A single turn gets no count; three give "· 3 messages".
    if (chat.turns.size() < 2) return {};
    return QStringLiteral("· %1 messages").arg(chat.turns.size());
}

Card card(const Conversation& chat, const QDateTime& now, const AgentStore* store)
{
    Card out;
    out.id = chat.id;
    if (!chat.turns.isEmpty())
        if (const std::optional<QDateTime> date = chat.turns.first().date())
            out.when = HubLabels::day(*date) + QStringLiteral(" · ") + Clock::time(*date);
    out.messages = messages(chat);
    if (const std::optional<QString> agenda = chat.agenda()) out.about = QStringLiteral("About: ") + *agenda;
    QStringList attendees = chat.attendees();
    // Taken by reference so that names are replaced in place. People are looked up first, which
    // works without a store; a name that matches neither person nor agent stays as it is.
    for (QString& name : attendees) {
        if (const std::optional<Person> person = People::shared().ofAgent(name)) name = person->name;
        else if (!store) continue;
        else if (const std::optional<Agent> agent = store->views().agentNamed(name)) name = agent->title();
    }
    if (!attendees.isEmpty()) out.room = QStringLiteral("In the room: ") + attendees.join(QStringLiteral(", "));
    out.working = chat.working();
    // While the conversation is working the result stays unset, even if the first turn already has
    // one.
    if (!out.working && !chat.turns.isEmpty()) out.result = chat.turns.first().result();
    out.archived = ChatShelf::isArchived(chat, now);
    return out;
}

}  // namespace ReportsList
