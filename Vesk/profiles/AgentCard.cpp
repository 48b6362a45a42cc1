/*
 * Works out the facts, mission rows and buttons that one contact's card shows, and carries out the
 * card's actions. The constructor looks up the contact's mission agent and its person once, and
 * the other methods branch on which of the two was found, with a person taking precedence over an
 * agent. Those two are copies, so a card shows later changes to them only once it is made anew.
 * The store, the window state and the roster are held by reference and must outlive the card and
 * the closures its tiles carry.
 */
#include "profiles/AgentCard.h"

#include "app/Dates.h"
#include "agents/AgentStore.h"
#include "agents/MissionState.h"
#include "agents/ModelChoices.h"
#include "agents/People.h"
#include "agents/RoleSettings.h"
#include "agents/SourcesLabel.h"
#include "app/Navigation.h"
#include "app/RelativeDate.h"
#include "base/Time.h"
#include "fleet/FleetModel.h"
#include "platform/Workspace.h"
#include "profiles/AgentMemory.h"
#include "profiles/TeamProfile.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChatState.h"
#include "voice/Kokoro.h"

#include <QCollator>
#include <algorithm>

namespace {

const QString kAssistant = QStringLiteral("mirel");
const QString kPlainFiles = QStringLiteral("files: plain text you can read and edit");

std::optional<Mission::Satellite> satelliteNamed(const Mission& mission, const QString& name)
{
    // A mission without a satellite list is treated as having an empty one. The loop may run over
    // a temporary list, so the match is returned as a copy, not as a pointer into it.
    for (const Mission::Satellite& s : mission.satellites.value_or(QList<Mission::Satellite>()))
        if (s.name == name) return s;
    return std::nullopt;
}

QString relative(const QDateTime& date)
{
    return RelativeDate::text(date, Time::now());
}

}  // namespace

AgentCard::AgentCard(const TeamContact& contact, const ChatID& chat, AgentStore& store, TeamChatState& state,
                     People& people)
    : m_contact(contact), m_chat(chat), m_store(store), m_state(state), m_people(people)
{
    // m_agent stays empty for a contact that belongs to no mission, which the methods below must
    // allow for.
    if (const std::optional<QString> mission = contact.mission()) m_agent = store.views().agentNamed(*mission);
    m_person = people.personFor(contact.id);
}

bool AgentCard::isAssistant() const { return m_contact.id == kAssistant; }

std::optional<MissionState::Away> AgentCard::away() const
{
    // A person's own status wins. A person who is not away falls through to the mission's status,
    // but only when the contact is not a team seat.
    if (m_person)
        if (const std::optional<MissionState::Away> away = m_person->away()) return away;
    // A seat without a person never shows a status of its own.
    if (!m_contact.member() && m_agent) return MissionState::away(*m_agent);
    return std::nullopt;
}

QString AgentCard::role(const std::optional<Agent>& agent) const
{
    // The order of the cases matters: a seat is tested before hasSatellites, since its mission has
    // a team too and the seat would otherwise be called the lead. For a mission titled Atlas a
    // seat reads "on Atlas's team" and its lead "Lead of Atlas · reports to you".
    if (!agent || !agent->mission) return m_contact.detail;
    if (m_contact.member()) return QStringLiteral("on ") + agent->title() + QStringLiteral("'s team");
    if (agent->mission->hasSatellites())
        return QStringLiteral("Lead of ") + agent->title() + QStringLiteral(" · reports to you");
    return QStringLiteral("On ") + agent->title() + QStringLiteral(" · ") + agent->mission->kindLabel().toLower();
}

QList<AgentCard::Row> AgentCard::memberPullRows(const Agent& agent, const QString& member) const
{
    QList<Run> pulls;
    for (const Run& run : m_store.missionState().pulls(agent))
        if (run.satellite() == member) pulls.append(run);
    QList<Row> rows;
    // The first finished run is taken as the latest, so this depends on pulls() listing the newest
    // first.
    const auto done =
        std::find_if(pulls.cbegin(), pulls.cend(), [](const Run& r) { return r.status == QLatin1String("done"); });
    // Only that one run is asked for a result; when it has none the row is left out, and older
    // runs are not searched.
    if (done != pulls.cend())
        if (const std::optional<QString> result = done->result()) {
            QString label = QStringLiteral("latest pull");
            if (const std::optional<QDateTime> date = done->date()) label += QStringLiteral(", ") + relative(*date);
            rows.append({ChatFiles::plain(*result), label});
        }
    // The count covers this seat's runs whatever their status, so it can exceed the finished ones.
    // None gives "0 pulls", one gives "1 pull".
    const qsizetype n = pulls.size();
    rows.append({QString::number(n) + QStringLiteral(" pull") + (n == 1 ? QString() : QStringLiteral("s")),
                 QStringLiteral("so far")});
    return rows;
}

QString AgentCard::personFolder() const
{
    return m_person ? m_people.home(*m_person) : QString();
}

QList<AgentCard::Row> AgentCard::rows(const std::optional<Agent>& agent) const
{
    QList<Row> rows;
    const std::optional<QString> member = m_contact.member();
    const bool mission = agent && agent->mission;

    // The cases run from narrow to wide and each of the first three returns: a seat without a
    // person, a mission without a person, then a contact with neither. What is left below has a
    // person, so m_person can be read without a further test.
    if (!m_person && mission && member) {
        const std::optional<Mission::Satellite> seat = satelliteNamed(*agent->mission, *member);
        // The contact can name a seat that the mission no longer lists; then the sources row is
        // dropped and the model below falls back to the mission's.
        if (seat) rows.append({SourcesLabel::of(seat->sources), QStringLiteral("reads")});
        rows += memberPullRows(*agent, *member);
        // A seat's own model overrides the mission's; both may be unset, and the label function is
        // given the empty value.
        const std::optional<QString> model = seat && seat->model ? seat->model : agent->mission->model;
        rows.append({ModelChoices::label(model), QStringLiteral("model")});
        rows.append({TeamProfile::homeAbbreviated(agent->dir),
                     QStringLiteral("files: in ") + agent->title() + QStringLiteral("'s folder")});
        return rows;
    }
    if (!m_person && mission) {
        const Mission& m = *agent->mission;
        // The mission's brief is preferred and the agent's summary fills in for an empty one; with
        // both empty there is no row.
        const QString about = m.brief.isEmpty() ? agent->summary : m.brief;
        if (!about.isEmpty()) rows.append({about, QStringLiteral("about")});
        // Sources equal to a default-made value mean that nothing was set, so no row is shown.
        if (m.sources != Mission::Sources{}) rows.append({SourcesLabel::of(m.sources), QStringLiteral("reads")});
        if (m.schedule) {
            QString text = m.schedule->label();
            // A schedule may have no next run to show; then its label stands alone.
            if (const std::optional<QDateTime> next = FleetModel::nextRun(*agent, m_store))
                text += QStringLiteral(" · next ") + relative(*next);
            rows.append({text, QStringLiteral("schedule")});
        }
        rows.append({ModelChoices::label(m.model), QStringLiteral("model")});
        const MissionState::Worth worth = m_store.missionState().worth(*agent);
        rows.append({TeamProfile::reportCount(worth.reports) + QStringLiteral(" · ") + QString::number(worth.useful) +
                         QStringLiteral(" useful"),
                     QStringLiteral("so far")});
        rows.append({TeamProfile::homeAbbreviated(agent->dir), kPlainFiles});
        return rows;
    }
    // Neither person nor mission: usually the assistant, but another contact can land here too, so
    // the memory row is tied to isAssistant while the rows after it are not.
    if (!m_person) {
        if (isAssistant())
            rows.append({AgentMemory::summary(QStringLiteral("chat"), m_store), QStringLiteral("memory")});
        const std::optional<QString> model = RoleSettings::shared().model(QStringLiteral("chat"));
        rows.append({model ? ModelChoices::label(model) : QStringLiteral("Default"), QStringLiteral("model")});
        if (const std::optional<Agent> chat = m_store.views().chatAgent())
            rows.append({TeamProfile::homeAbbreviated(chat->dir), kPlainFiles});
        return rows;
    }

    const Person& p = *m_person;
    if (!p.about.isEmpty()) rows.append({p.about, QStringLiteral("about")});
    if (p.sources != Mission::Sources{}) rows.append({SourcesLabel::of(p.sources), QStringLiteral("reads")});
    // A person who holds a team seat also gets the seat's pull rows, here between the person's
    // sources and start date.
    if (agent && member) rows += memberPullRows(*agent, *member);
    // created is in seconds and is multiplied before the cast, so a fraction is kept: 1.5 becomes
    // 1500 ms. The day is taken after the change to local time, since near midnight it can differ
    // from the UTC day.
    rows.append({Dates::day(QDateTime::fromMSecsSinceEpoch(qint64(p.created * 1000)).toLocalTime().date()),
                 QStringLiteral("started")});
    const QString folder = personFolder();
    rows.append({AgentMemory::summary(folder, m_store), QStringLiteral("memory")});
    // A person without a chosen voice is shown with the label of this default one.
    rows.append({Kokoro::label(p.voice.value_or(QStringLiteral("af_heart"))), QStringLiteral("voice")});
    rows.append({ModelChoices::label(p.model), QStringLiteral("model")});
    rows.append({TeamProfile::homeAbbreviated(m_store.home() + QLatin1Char('/') + folder), kPlainFiles});
    return rows;
}

QList<AgentCard::MissionRow> AgentCard::missions() const
{
    // The assistant, or another contact whose id names no mission, has no mission rows.
    const std::optional<QString> part = m_contact.mission();
    if (!part) return {};
    QList<Agent> sorted = m_store.allMissions();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The loop below keeps only agents with the contact's mission name, so the order shows only if
    // several share it; the stable sort then keeps equal titles in store order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const Agent& a, const Agent& b) { return collator.compare(a.title(), b.title()) < 0; });
    const std::optional<QString> member = m_contact.member();
    QList<MissionRow> out;
    for (const Agent& agent : sorted) {
        if (agent.name != *part || !agent.mission) continue;
        QString role;
        if (member) {
            role = QStringLiteral("worker");
            // The worker's row stays even when the mission no longer lists the seat; just the part
            // about its sources is missing.
            if (const std::optional<Mission::Satellite> seat = satelliteNamed(*agent.mission, *member))
                role += QStringLiteral(" · reads ") + SourcesLabel::of(seat->sources);
        } else if (agent.mission->hasSatellites()) {
            role = QStringLiteral("lead · reports to you");
        } else {
            role = agent.mission->kindLabel().toLower() + QStringLiteral(" · runs it");
        }
        out.append({agent, role});
    }
    return out;
}

bool AgentCard::isThisChat() const
{
    if (isAssistant() && m_chat.kind == ChatID::Kind::mirel) return true;
    if (m_chat.kind != ChatID::Kind::dm) return false;
    // The chat's id alone does not say who is in it, so its record is looked up. A chat without a
    // record, or with more than this one member, does not count as the chat with the contact.
    const std::optional<DirectChat> direct = DirectChats::directChat(m_chat.value, m_store);
    return direct && direct->members.size() == 1 && direct->members.first().id == m_contact.id;
}

void AgentCard::message() const
{
    if (isAssistant()) {
        m_state.open(ChatID::mirel());
        return;
    }
    DirectChats::messagePerson(m_state, m_store, m_contact.id);
}

void AgentCard::openMission(const QString& agent) const
{
    m_state.open(ChatID::mission(agent));
}

QList<ProfileTile> AgentCard::tiles(const PersonStatus& personStatus) const
{
    QList<ProfileTile> tiles;
    if (!isThisChat())
        tiles.append({QStringLiteral("message.fill"), QStringLiteral("Message"), [card = *this] { card.message(); }});
    // Capturing this name by reference binds the closures to the store itself, not to the card, so
    // they depend on the store's lifetime alone.
    AgentStore& store = m_store;
    if (isAssistant()) {
        tiles.append({QStringLiteral("pencil"), QStringLiteral("Edit"),
                      [] { Navigation::shared().openSettingsAt(QStringLiteral("telegram")); }});
        tiles.append({QStringLiteral("brain"), QStringLiteral("Memory"),
                      [&store] { AgentMemory::open(QStringLiteral("chat"), store); }});
        tiles.append({QStringLiteral("folder.fill"), QStringLiteral("Files"),
                      [&store] { Workspace::shared().reveal(store.home() + QStringLiteral("/chat")); }});
    } else if (m_person) {
        // The person and folder are copied into the closures, which act on the values from the
        // time the tiles were made.
        const Person person = *m_person;
        const QString folder = personFolder();
        TeamChatState& state = m_state;
        // The person to edit is set before the pane is switched, so the pane already finds it when
        // it comes up.
        tiles.append({QStringLiteral("pencil"), QStringLiteral("Edit"), [&state, id = person.id] {
                          state.setEditingPerson(id);
                          state.setPane(TeamChatState::Pane::newAgent);
                      }});
        tiles.append({QStringLiteral("face.smiling"), away() ? QStringLiteral("Edit Status") : QStringLiteral("Set a Status"),
                      [personStatus, person] {
                          // An empty callback is allowed; the tile is still shown and its click
                          // does nothing.
                          if (personStatus) personStatus(person);
                      }});
        tiles.append({QStringLiteral("brain"), QStringLiteral("Memory"),
                      [&store, folder] { AgentMemory::open(folder, store); }});
        tiles.append({QStringLiteral("folder.fill"), QStringLiteral("Files"),
                      [&store, folder] { Workspace::shared().reveal(store.home() + QLatin1Char('/') + folder); }});
    } else if (m_agent) {
        // Only the mission's name is kept, so the form is asked for by name at the click instead
        // of being given this card's copy of the agent.
        tiles.append({QStringLiteral("pencil"), QStringLiteral("Edit Mission"),
                      [name = m_agent->name] { Navigation::shared().missionForm(name); }});
    }
    return tiles;
}

void AgentCard::clearStatus() const
{
    if (m_person) {
        // The change is made on a copy and handed to the roster; the card's own m_person keeps the
        // old vacation, so away() reports it until a new card is made.
        Person cleared = *m_person;
        cleared.vacation.reset();
        m_people.save(cleared);
    } else if (m_agent) {
        // Reached only without a person. For a team seat this acts on the whole mission, since
        // m_agent is the mission's agent.
        m_store.operations().setActive(*m_agent, true);
    }
}
