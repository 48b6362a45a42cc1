/*
 * Shows one mission's agents and people as a row of circles with an add tile after them. Changes
 * in the store or in the people arrive in refresh(), which works out the entries again and calls
 * rebuild() only when they differ. Clicking a member writes its key to the hub's state, and
 * followInspect() reads that key back to open or close the agent card, so the state and not the
 * click decides what is open. A card that closes clears the key if it is still its own.
 */
#include "hub/view/MissionRosterView.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "fleet/view/AgentInspector.h"
#include "hub/HubState.h"
#include "missions/view/RosterAddTile.h"
#include "missions/view/RosterCircle.h"
#include "ui/Popover.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

MissionRosterView::MissionRosterView(const QString& agent, AgentStore& store, HubState& state, People& people,
                                     bool notes, QWidget* parent)
    : QWidget(parent), m_name(agent), m_store(store), m_state(state), m_people(people), m_notes(notes)
{
    setObjectName(QStringLiteral("roster"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 2, 0, 2);
    m_row->setSpacing(6);
    m_add = new RosterAddTile([this](QMenu* menu) { fillAdd(menu); });
    m_row->addWidget(m_add, 0, Qt::AlignTop);
    m_row->addStretch(1);
    connect(&store, &AgentStore::agentsChanged, this, &MissionRosterView::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &MissionRosterView::refresh);
    connect(&people, &People::allChanged, this, &MissionRosterView::refresh);
    connect(&state, &HubState::togglesChanged, this, &MissionRosterView::followInspect);
    refresh();
}

void MissionRosterView::setNotes(bool notes)
{
    if (notes == m_notes) return;
    m_notes = notes;
    rebuild();
}

void MissionRosterView::refresh()
{
    // When the store has no agent of this name, the last known one stays and the row keeps showing
    // it. Until one has been found there is nothing to draw.
    if (const std::optional<Agent> fresh = m_store.views().agentNamed(m_name)) m_agent = fresh;
    if (!m_agent) return;
    const QList<MissionRoster::Entry> entries = MissionRoster::entries(*m_agent, m_people);
    // Without m_built, a first result with no entries would equal the empty initial list and
    // rebuild() would not run.
    if (m_built && entries == m_entries) return;
    m_entries = entries;
    rebuild();
}

void MissionRosterView::rebuild()
{
    m_built = true;
    // Deleting a circle also takes it out of the row, so the new ones can be inserted from index
    // 0. With three entries they land at 0, 1 and 2, which leaves the add tile at 3 and the
    // stretch last.
    for (RosterCircle* c : std::as_const(m_circles)) delete c;
    m_circles.clear();
    const int width = m_notes ? MissionRoster::wide : MissionRoster::narrow;
    int at = 0;
    for (const MissionRoster::Entry& e : std::as_const(m_entries)) {
        const bool person = e.kind == MissionRoster::Entry::Kind::person;
        auto* c = new RosterCircle({e.name, e.note, e.color, e.symbol, person, e.lead}, width, m_notes, 2);
        c->setObjectName(person ? QStringLiteral("person") : QStringLiteral("member"));
        c->setToolTip(person ? MissionRoster::tooltip(e) : e.note);
        if (!person) c->setAccessibleDescription(MissionRoster::tooltip(e));
        // The entry is captured by value, because m_entries may be replaced while the circle
        // lives.
        connect(c, &QAbstractButton::clicked, this, [this, e] {
            if (e.person)
                m_state.setSelection(HubSelection::person(*e.person));
            else
                m_state.setInspect(e.key);
        });
        m_row->insertWidget(at++, c, 0, Qt::AlignTop);
        m_circles << c;
    }
    followInspect();
}

void MissionRosterView::fillAdd(QMenu* menu)
{
    if (!m_agent) return;
    // The menu's actions hold a copy of the person but read m_agent when triggered, so a pick
    // works on the agent as it is then, not as it was when the menu was filled.
    for (const Person& p : MissionRoster::addable(*m_agent, m_people))
        menu->addAction(p.name, this, [this, p] {
            if (m_agent) MissionRoster::pick(p, *m_agent, m_store, m_people);
        });
    menu->addSeparator();
    menu->addAction(QStringLiteral("New Agent…"), this, [this] {
        if (m_agent) m_state.setAgentEdit(MissionRoster::newAgent(*m_agent));
    });
}

void MissionRosterView::followInspect()
{
    const std::optional<QString>& key = m_state.inspect();
    // Moving from card A to card B closes A here. Its closed handler finds B's key in the state,
    // not its own, and leaves it alone.
    if (m_pop && (!key || *key != m_popKey)) {
        m_pop->close();
        m_pop.clear();  // it goes later; the next card need not wait for that
    }
    if (!key || m_pop) return;
    for (int i = 0; i < m_entries.size(); ++i)
        if (!m_entries.at(i).person && m_entries.at(i).key == *key) {
            // Opened from the event loop, so a pop-over giving way has finished closing.
            QTimer::singleShot(0, this, [this, want = *key] {
                // Everything is checked again, since the view may have been hidden, another card
                // opened or the key changed before the timer fired. The entry is looked up again
                // for the same reason: a rebuild in between replaces the circles.
                if (!isVisible() || m_pop || m_state.inspect() != want) return;
                for (int j = 0; j < m_entries.size() && j < m_circles.size(); ++j)
                    if (!m_entries.at(j).person && m_entries.at(j).key == want) openCard(m_entries.at(j), m_circles.at(j));
            });
            return;
        }
}

void MissionRosterView::openCard(const MissionRoster::Entry& entry, RosterCircle* anchor)
{
    if (!m_agent) return;
    auto* pop = new Popover(this);
    auto* v = new QVBoxLayout(pop);
    v->setContentsMargins(0, 0, 0, 0);
    std::function<void()> edit;
    if (entry.canEdit)
        edit = [this, satellite = entry.satellite] {
            // Closing the card saves its choices; the editor starts from the
            // mission as saved, not from the store's copy, which is older until
            // its next refresh.
            m_state.setInspect(std::nullopt);
            if (!m_agent) return;
            Agent agent = *m_agent;
            // If the file can't be read, the mission from the store's copy is used.
            if (agent.mission)
                if (std::optional<Mission> saved = Mission::read(agent.dir + QStringLiteral("/mission.json")))
                    agent.mission = *saved;
            m_state.setAgentEdit(MissionRoster::editTarget(agent, satellite, m_people));
        };
    v->addWidget(new AgentInspector(*m_agent, entry.satellite, m_store, {}, edit));
    m_pop = pop;
    m_popKey = entry.key;
    // The key is captured by value because m_popKey already names the next card if one has opened
    // since.
    connect(pop, &Popover::closed, this, [this, key = entry.key] {
        if (m_state.inspect() == key) m_state.setInspect(std::nullopt);
    });
    pop->showAt(anchor, Popover::Edge::above);
}

void MissionRosterView::showEvent(QShowEvent* event)
{
    // A key set while the view was hidden opened no card, so it is followed now.
    QWidget::showEvent(event);
    followInspect();
}

void MissionRosterView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The pointer is left set here; the closed handler clears the state's key, so the card does
    // not come back by itself when the view shows again.
    if (m_pop) m_pop->close();
}
