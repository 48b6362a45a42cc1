/*
 * Builds the hub sidebar as plain data, sections of rows that each carry the selection they stand
 * for, and handles its filters and selection. sections() reads the store, the people and the
 * state's status and hidden keys, while the filter functions write those same two settings back to
 * the state. The context decides which sections can exist at all; the hidden keys then remove some
 * of those. Rows are rebuilt on every call, so they hold no state of their own.
 */
#include "hub/HubSidebar.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "base/Time.h"
#include "reports/ChatShelf.h"
#include "reports/HubLists.h"
#include "hub/HubState.h"
#include "hub/SidebarRows.h"
#include "platform/Alerts.h"

namespace HubSidebar {
namespace {

// Kind and value together keep rows apart: a kind numbered 4 with the value "news" gives "4:news".
// A tag without a value gets "-", which keeps it distinct from one with an empty value.
QString tagId(const HubSelection& tag)
{
    return QString::number(int(tag.kind)) + QLatin1Char(':') + (tag.value ? *tag.value : QStringLiteral("-"));
}

Row row(Row::Kind kind, const QString& symbol, const QString& title, const QColor& color, const HubSelection& tag,
        const QString& detail = {})
{
    return {kind, symbol, title, detail, color, tag, tagId(tag)};
}

Row create(const QString& title, const HubSelection& tag)
{
    return row(Row::Kind::create, QStringLiteral("plus"), title, QColor(), tag);
}

Row missionRow(const AgentStore& store, const Agent& agent, const QDateTime& now)
{
    const QString symbol = agent.icon.isEmpty() ? QStringLiteral("sparkles") : agent.icon;
    const QColor color = Palette::colorOfKind(agent.mission ? agent.mission->kind : std::nullopt);
    Row r = row(Row::Kind::mission, symbol, agent.title(), color, HubSelection::mission(agent.name),
                MissionRow::subtitle(store, agent, now));
    r.dimmed = MissionRow::archived(agent);
    // A mission waiting for the user is both emphasised and marked unread; the two flags follow
    // the same test.
    r.strong = store.views().waiting(agent);
    r.working = store.views().working(agent);
    r.unread = r.strong;
    return r;
}

Row placeRow(const QString& symbol, const QString& title, const QColor& color, const HubSelection& tag,
             const QList<Conversation>& chats, const QDateTime& now)
{
    Row r = row(Row::Kind::place, symbol, title, color, tag, PlaceRow::caption(chats, now));
    r.working = PlaceRow::working(chats);
    r.unread = PlaceRow::unread(chats);
    r.strong = r.unread;
    return r;
}

}  // namespace

Context Context::current()
{
    return {Flavor::current() == Flavor::ostrilla, Features::on(Feature::missions)};
}

// The order of the blocks below is the order on screen. The team section is always there, whatever
// the filters or context say.
QList<Section> sections(const AgentStore& store, const HubState& state, const People& people, const Context& context)
{
    QList<Section> out;
    const QList<Agent> missions = store.missions();
    const QString& status = state.status();
    const bool archivedOnly = status == QLatin1String("archived");
    const QSet<QString>& hidden = state.hidden();
    // Taken once, so all rows measure their relative times from the same moment.
    const QDateTime now = Time::now();

    Row team = row(Row::Kind::team, Mirel::look().symbol, Mirel::name() + QStringLiteral(" · chief of staff"),
                   Mirel::look().color(), HubSelection::fleet(), TeamRow::caption(int(missions.size())));
    out << Section{QStringLiteral("Your team"), {team}};

    if (context.missionsOn && !hidden.contains(QStringLiteral("missions"))) {
        Section s{archivedOnly ? QStringLiteral("Archived missions") : QStringLiteral("Missions"), {}};
        if (!archivedOnly) {
            s.rows << create(QStringLiteral("New mission"), HubSelection::editMission());
            for (const Agent& a : missions) s.rows << missionRow(store, a, now);
        }
        // The status works in three ways: "active" lists only current missions, "archived" only
        // archived ones, and any other value lists both, current ones first.
        if (status != QLatin1String("active"))
            for (const Agent& a : store.archived()) s.rows << missionRow(store, a, now);
        out << s;
    }

    // The directory ignores the hidden keys and depends on missions() alone: with no current
    // mission it stays away, even if there are people to list.
    if (context.ostrilla && !archivedOnly && !missions.isEmpty()) {
        Section s{QStringLiteral("Agent Directory"), {create(QStringLiteral("New agent"), HubSelection::newAgent())}};
        for (const Person& p : people.all()) {
            Row r = row(Row::Kind::person, p.name.left(1).toUpper(), p.name, p.tint(), HubSelection::person(p.id),
                        personRole(p, people));
            // Replaces the id that row() made from the tag, so a person's row is known by the
            // person's id alone.
            r.id = QStringLiteral("person:") + p.id;
            s.rows << r;
        }
        out << s;
    }

    if (!context.ostrilla && !hidden.contains(QStringLiteral("reports"))) {
        const QList<Conversation> briefs = HubLists::briefs(store);
        const QList<Conversation> meetings = HubLists::allMeetings(store);
        // Rooms count here as well as briefs, while each row below still needs conversations of
        // its own.
        if (!briefs.isEmpty() || !HubLists::rooms(store).isEmpty()) {
            Section s{QStringLiteral("Reports to you"), {}};
            if (!briefs.isEmpty())
                s.rows << placeRow(QStringLiteral("newspaper.fill"), QStringLiteral("Briefs"), Palette::lead(),
                                   HubSelection::briefs(), briefs, now);
            if (!meetings.isEmpty())
                s.rows << placeRow(QStringLiteral("person.3.fill"), QStringLiteral("Meeting room"), Palette::lead(),
                                   HubSelection::room(QString()), meetings, now);
            out << s;
        }
    }

    if (!context.ostrilla && !hidden.contains(QStringLiteral("chats"))) {
        Section s{QStringLiteral("Chats with ") + Mirel::name(), {create(QStringLiteral("New chat"), HubSelection::newChat())}};
        // The status filter runs before the talks are split by channel, so a channel whose talks
        // were all filtered out gets no row. "New chat" stays in any case.
        const QList<Conversation> talks = ChatShelf::filtered(HubLists::talks(store), status, now);
        for (const QString& channel : HubLists::channels()) {
            QList<Conversation> chats;
            for (const Conversation& c : talks)
                if (c.channel() == channel) chats << c;
            if (!chats.isEmpty())
                s.rows << placeRow(HubLists::channelIcon(channel), HubLists::channelTitle(channel), Palette::chat(),
                                   HubSelection::channel(channel), chats, now);
        }
        out << s;
    }
    return out;
}

// The keys must match the strings that sections() looks for in the hidden set; a key that differs
// would give a switch without effect. The list is static, so the returned reference stays valid.
const QList<Hideable>& hideable()
{
    static const QList<Hideable> list{{QStringLiteral("missions"), QStringLiteral("Missions")},
                                      {QStringLiteral("reports"), QStringLiteral("Reports")},
                                      {QStringLiteral("chats"), QStringLiteral("Chats")}};
    return list;
}

// Tests for the exact state that clearFilters() restores, so the two must change together.
bool filterActive(const HubState& state)
{
    return state.status() != QLatin1String("active") || !state.hidden().isEmpty();
}

void clearFilters(HubState& state)
{
    state.setStatus(QStringLiteral("active"));
    state.setHidden({});
}

// Works on a copy and hands the whole set back through the setter. Showing a section that is
// already shown, or hiding one twice, leaves the set as it was.
void setSectionShown(HubState& state, const QString& key, bool shown)
{
    QSet<QString> hidden = state.hidden();
    if (shown)
        hidden.remove(key);
    else
        hidden.insert(key);
    state.setHidden(hidden);
}

QString personRole(const Person& person, const People& people)
{
    QStringList missions;
    for (const Agent& agent : people.missions(person)) {
        if (!agent.mission) continue;
        // Leading takes a team: a person who runs a mission alone is listed with just its title.
        // Leading "Prices" with a team and running "News" alone reads "lead of Prices, News" after
        // the role.
        const bool leads = agent.mission->lead == person.id && !agent.mission->satellites.value_or(QList<Mission::Satellite>()).isEmpty();
        missions << (leads ? QStringLiteral("lead of ") : QString()) + agent.mission->title;
    }
    return (person.role.isEmpty() ? QStringLiteral("agent") : person.role) + QStringLiteral(" · ") +
           (missions.isEmpty() ? QStringLiteral("no mission yet") : missions.join(QStringLiteral(", ")));
}

// Picks the row to highlight. Without a selection it names the assistant's first conversation, the
// same one HubRoute::of shows then, and it leaves the state itself unchanged.
HubSelection listSelection(const AgentStore& store, const HubState& state)
{
    if (state.selection()) return *state.selection();
    if (const std::optional<Agent> chat = store.views().chatAgent()) {
        const QList<Conversation> convs = store.views().conversations(chat->name);
        if (!convs.isEmpty()) return HubSelection::chat(convs.first().id);
    }
    return HubSelection::newChat();
}

void setListSelection(HubState& state, const HubSelection& value)
{
    const HubSelection blank = HubSelection::editMission();
    // Only arriving at "New mission" from elsewhere starts a blank draft. Choosing it again while
    // it is selected keeps what was already entered, and the draft and tab are in place before the
    // selection changes.
    if (value == blank && state.selection() != blank) {
        MissionDraft blankDraft;
        blankDraft.templateId = QStringLiteral("blank");
        state.setDraft(blankDraft);
        state.setGalleryTab(QStringLiteral("Blank"));
    }
    state.setSelection(value);
}

void renameAssistant()
{
    const QString name = Mirel::name();
    const Alerts::TextAnswer answer = Alerts::shared().ask(
        {QStringLiteral("Rename ") + name, name, {QStringLiteral("Rename"), QStringLiteral("Cancel")}});
    // Button 0 is "Rename", the first in the list above, so reordering the labels would change
    // what counts as consent.
    if (answer.button != 0) return;
    const QString trimmed = answer.text.trimmed();
    // A name of only spaces is empty after trimming and leaves the old name in place.
    if (trimmed.isEmpty()) return;
    Mirel::rename(trimmed);
}

}  // namespace HubSidebar
