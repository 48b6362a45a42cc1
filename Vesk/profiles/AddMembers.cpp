/*
 * Turns contacts, missions and the new-chat form into the rows and chips of a picker, and applies
 * clicks, keys and sends to that form. A listing filters the contacts by the query, groups them
 * into assistant, mission seats and people, and takes the unpicked candidates and the best match
 * from that display order. The functions keep no state between calls: picks, search text and
 * selected chip live in the form. A Listing is therefore a snapshot, to be built again after the
 * form or the store changes and before it is handed to submit.
 */
#include "profiles/AddMembers.h"

#include "agents/AgentStore.h"
#include "teamchat/ChatID.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/sending/TeamChatSend.h"
#include "teamchat/TeamChatState.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace AddMembers {
namespace {

const QString mirel = QStringLiteral("mirel");
const QString personPrefix = QStringLiteral("person:");

// Decided by elimination: an id that is neither the assistant's nor prefixed as a person's is
// taken to belong to a mission.
bool isSeat(const TeamContact& c) { return c.id != mirel && !c.id.startsWith(personPrefix); }

bool has(const QString& text, const QString& part) { return text.contains(part, Qt::CaseInsensitive); }

}  // namespace

QList<Agent> missionOrder(const QList<Agent>& allMissions)
{
    QList<Agent> sorted = allMissions;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so missions whose titles compare equal without case keep the order they
    // came in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const Agent& a, const Agent& b) { return collator.compare(a.title(), b.title()) < 0; });
    // Existence alone decides: a folder of that name archives the mission as well as a file does,
    // and its content is not read.
    sorted.removeIf([](const Agent& a) { return QFileInfo(QDir(a.dir).filePath(QStringLiteral("archived"))).exists(); });
    return sorted;
}

namespace {

// A change of the search text, whoever makes it, drops the chip a first Delete selected.
void clearSearch(TeamChatState& state)
{
    // With the search already empty this returns early, so a selected chip stays selected.
    if (state.form().pickSearch().isEmpty()) return;
    state.form().setPickSearch(QString());
    state.form().setChipPicked(std::nullopt);
}

}  // namespace

QString query(const QString& search)
{
    // The range from..to shrinks from both ends: " an na " has size 7, ends with from 1 and to 6,
    // and gives "an na". In a search of blanks alone from reaches to, the second loop does not
    // run, and the result is empty.
    qsizetype from = 0, to = search.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(search.at(from))) ++from;
    while (to > from && blank(search.at(to - 1))) --to;
    return search.mid(from, to - from);
}

std::optional<TeamContact> bestMatch(const QList<TeamContact>& candidates, const QString& q)
{
    // Without a query nothing is highlighted, so Return in an empty search field picks no one.
    if (q.isEmpty() || candidates.isEmpty()) return std::nullopt;
    const QString lower = q.toLower();
    // A prefix of the short name (the full name when there is none) beats a hit inside the full
    // name, whatever the row order. With candidates Joanna and Ann and the query "an", Ann wins
    // although Joanna comes first. If neither pass hits, the first candidate stands; from listIn
    // that is one that matched by its detail.
    for (const TeamContact& c : candidates)
        if (c.shortName.value_or(c.name).toLower().startsWith(lower)) return c;
    for (const TeamContact& c : candidates)
        if (has(c.name, q)) return c;
    return candidates.first();
}

Listing list(const QList<TeamContact>& contacts, const QList<Agent>& allMissions, const QString& search,
             const QStringList& picks)
{
    return listIn(contacts, missionOrder(allMissions), search, picks);
}

Listing listIn(const QList<TeamContact>& contacts, const QList<Agent>& missions, const QString& search,
               const QStringList& picks)
{
    Listing out;
    out.query = query(search);
    for (const TeamContact& c : contacts)
        if (out.query.isEmpty() || has(c.name, out.query) || has(c.detail, out.query)) out.matches << c;
    for (const TeamContact& c : out.matches) {
        if (c.id == mirel) out.assistant << c;
        else if (c.id.startsWith(personPrefix)) out.people << c;
    }
    // Only the missions passed in get a section. A seat of another mission, such as an archived
    // one, stays in matches but has no row and cannot become a candidate.
    for (const Agent& mission : missions) {
        Section section{mission, {}};
        for (const TeamContact& c : out.matches)
            if (isSeat(c) && c.mission() == mission.name) section.seats << c;
        if (!section.seats.isEmpty()) out.sections << section;
    }
    // matches is still in contact order, so the display order is put together from the groups
    // before the best match is chosen; otherwise the fallback to the first candidate could
    // highlight a row further down.
    QList<TeamContact> shown = out.assistant;
    for (const Section& s : out.sections) shown << s.seats;
    shown << out.people;
    // Picked contacts leave the candidates but stay in their groups, so their rows remain there to
    // be clicked again and unpicked.
    for (const TeamContact& c : shown)
        if (!picks.contains(c.id)) out.candidates << c;
    out.best = bestMatch(out.candidates, out.query);
    return out;
}

Listing list(const AgentStore& store, const TeamChatState& state)
{
    return list(Contacts::contacts(store), store.allMissions(), state.form().pickSearch(), state.form().picks());
}

QList<Chip> chips(const QStringList& picks, const QList<TeamContact>& contacts, const QList<Agent>& allMissions)
{
    QList<Chip> out;
    for (const QString& id : picks) {
        const auto found = std::find_if(contacts.begin(), contacts.end(), [&](const TeamContact& c) { return c.id == id; });
        if (found != contacts.end()) {
            out << Chip{id, found->name};
            continue;
        }
        // A mission that names no lead is no contact of its own, yet it can be
        // picked as a whole; the user knows it by its title, not its folder.
        const auto mission =
            std::find_if(allMissions.begin(), allMissions.end(), [&](const Agent& a) { return a.name == id; });
        out << Chip{id, mission != allMissions.end() ? mission->title() : id};
    }
    return out;
}

QString noMatch(const QString& q) { return QStringLiteral("No one matches “") + q + QStringLiteral("”."); }

void toggle(const QString& id, TeamChatState& state)
{
    QStringList picks = state.form().picks();
    if (picks.contains(id)) {
        picks.removeAll(id);
        state.form().setPicks(picks);
        return;
    }
    state.form().setPicks(picks << id);
    clearSearch(state);
}

void submit(const Listing& listing, TeamChatState& state)
{
    if (!listing.best) return;
    QStringList picks = state.form().picks();
    // The listing may be older than the form's picks, so the id is checked again to keep it from
    // being added twice.
    if (!picks.contains(listing.best->id)) picks << listing.best->id;
    state.form().setPicks(picks);
    clearSearch(state);
}

void removeChip(const QString& id, TeamChatState& state)
{
    QStringList picks = state.form().picks();
    picks.removeAll(id);
    state.form().setPicks(picks);
}

bool keyDown(bool isDelete, TeamChatState& state)
{
    // This comes before the test of pane and focus, so another key drops the selection wherever it
    // was pressed, and returning false lets the key go on to the field.
    if (!isDelete) {
        state.form().setChipPicked(std::nullopt);
        return false;
    }
    // While the search holds text, Delete is not consumed and stays with the field for editing.
    if (state.pane() != TeamChatState::Pane::addMembers || !state.form().toFocused() || !state.form().pickSearch().isEmpty()
        || state.form().picks().isEmpty())
        return false;
    const QString last = state.form().picks().last();
    // The selection is compared with the present last pick, so a selection left from an earlier
    // list does not remove the wrong chip. With picks a and b, the first press selects b, the
    // second removes b and clears the selection, and a third only selects a.
    if (state.form().chipPicked() == last) {
        QStringList picks = state.form().picks();
        picks.removeLast();
        state.form().setPicks(picks);
        state.form().setChipPicked(std::nullopt);
    } else {
        state.form().setChipPicked(last);
    }
    return true;
}

QString placeholder(const TeamChatState& state)
{
    return state.form().picks().isEmpty() ? QStringLiteral("Pick who to message") : QStringLiteral("Message");
}

bool canType(const TeamChatState& state) { return !state.form().picks().isEmpty(); }

bool canSend(const TeamChatState& state)
{
    // send makes the same three tests itself, so a call that does not ask here first starts
    // nothing.
    return !state.form().picks().isEmpty() && !state.form().newMessage().trimmed().isEmpty() && !state.form().creating();
}

std::optional<QStringList> meetingInvites(const QStringList& picks)
{
    QStringList agents;
    for (const QString& id : picks) {
        QString agent;
        if (id == mirel) continue;  // she chairs it
        if (id.startsWith(personPrefix)) {
            // The prefix is cut off by its length, 7, and replaced: person:ann becomes person-ann.
            agent = QStringLiteral("person-") + id.mid(personPrefix.size());
        } else {
            // A bare contact carrying just the id is enough to let TeamContact::mission() take the
            // id apart. Two seats of one mission give the same agent, which the check below adds
            // once.
            TeamContact contact;
            contact.id = id;
            agent = contact.mission().value_or(QString());
        }
        if (!agent.isEmpty() && !agents.contains(agent)) agents << agent;
    }
    if (agents.isEmpty()) return std::nullopt;
    return agents;
}

void callMeeting(TeamChatState& state)
{
    const std::optional<QStringList> invites = meetingInvites(state.form().picks());
    if (!invites) return;
    // The contact ids are overwritten with agent names, so the former picks, the assistant's
    // included, are gone from the form afterwards.
    state.form().setPicks(*invites);
    state.setPane(TeamChatState::Pane::nameGroup);
}

Started send(AgentStore& store, TeamChatState& state)
{
    const QString text = state.form().newMessage().trimmed();
    if (text.isEmpty() || state.form().picks().isEmpty() || state.form().creating()) return Started::nothing;
    const QList<TeamContact> contacts = Contacts::contacts(store);
    QList<TeamContact> members;
    for (const QString& id : state.form().picks()) {
        const auto found = std::find_if(contacts.begin(), contacts.end(), [&](const TeamContact& c) { return c.id == id; });
        if (found != contacts.end()) members << *found;
    }
    // The trimmed text was copied above, so the field can be emptied before any chat opens.
    state.form().setNewMessage(QString());
    // The assistant counts as a special case only when alone; picked beside others it is an
    // ordinary member of the group.
    if (members.size() == 1 && members.first().id == mirel) {
        // The flag is set before the chat opens and the text is sent, so it already holds during
        // both steps.
        state.setFreshMirel(true);
        state.open(ChatID::mirel());
        TeamChatSend::send(text, ChatID::mirel(), std::nullopt, store, state, true);
        return Started::assistant;
    }
    if (members.size() == 1) {
        TeamChatSend::startDM(members.first(), text, store, state);
        return Started::dm;
    }
    TeamChatSend::startGroup(members, text, store, state);
    return Started::group;
}

}  // namespace AddMembers
