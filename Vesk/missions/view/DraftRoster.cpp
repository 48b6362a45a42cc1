/*
 * Shows the draft's agents as a row of circles and turns clicks into requests. The form model, the
 * people and the notes setting each trigger refresh(), which rebuilds the circles only when their
 * tiles or the setting changed. Clicks and the add menu never alter the row directly: they change
 * the draft or ask the host for the agent editor, and the row follows when the model emits
 * changed().
 */
#include "missions/view/DraftRoster.h"

#include "agents/People.h"
#include "missions/MissionFormModel.h"
#include "missions/MissionHost.h"
#include "missions/view/RosterAddTile.h"
#include "missions/view/RosterCircle.h"
#include "platform/Defaults.h"

#include <QHBoxLayout>
#include <QMenu>

DraftRoster::DraftRoster(MissionFormModel& form, MissionHost* host, QWidget* parent)
    : QWidget(parent), m_form(form), m_host(host), m_people(form.people())
{
    setObjectName(QStringLiteral("draftRoster"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 4, 0, 4);
    m_row->setSpacing(6);
    m_add = new RosterAddTile([this](QMenu* menu) { fillAdd(menu); });
    m_row->addWidget(m_add, 0, Qt::AlignTop);
    m_row->addStretch(1);
    connect(&form, &MissionFormModel::changed, this, &DraftRoster::refresh);
    connect(&m_people, &People::allChanged, this, &DraftRoster::refresh);
    Defaults::shared().watch(DraftTiles::notesKey, this, [this](bool) { refresh(); });
    refresh();
}

void DraftRoster::refresh()
{
    const bool notes = Defaults::shared().get(DraftTiles::notesKey);
    const QList<DraftTiles::Tile> tiles = DraftTiles::tiles(m_form.draft(), m_people);
    // m_built lets the first pass through even when the result equals the members' initial values,
    // an empty list with notes off.
    if (m_built && tiles == m_tiles && notes == m_notes) return;
    m_built = true;
    m_tiles = tiles;
    m_notes = notes;
    // The circles carry no state worth keeping, so they are all replaced; deleting one also takes
    // it out of the layout.
    for (RosterCircle* c : std::as_const(m_circles)) delete c;
    m_circles.clear();
    const int width = notes ? DraftTiles::wide : DraftTiles::narrow;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const DraftTiles::Tile& t = m_tiles.at(i);
        auto* c = new RosterCircle({t.name, t.note, t.color, {}, false, t.lead}, width, notes, 3);
        c->setObjectName(QStringLiteral("tile"));
        c->setToolTip(t.note);
        c->setAccessibleName(t.name);
        // The click looks its agent up by id at that moment, not by the position it was built
        // with; an id no longer in the draft does nothing.
        connect(c, &QAbstractButton::clicked, this, [this, id = t.id] {
            const MissionDraft& draft = m_form.draft();
            for (int k = 0; k < draft.satellites.size(); ++k)
                if (draft.satellites.at(k).id == id) return editAgent(DraftTiles::edit(draft, k));
        });
        // Inserting at i keeps the agents in tile order ahead of the add tile and the stretch,
        // which stay last.
        m_row->insertWidget(i, c, 0, Qt::AlignTop);
        m_circles << c;
    }
}

void DraftRoster::fillAdd(QMenu* menu)
{
    for (const Person& p : DraftTiles::addable(m_form.draft(), m_people))
        menu->addAction(p.name, this, [this, p] {
            m_form.edit([&](MissionDraft& draft) { draft.satellites.append(MissionDraft::Satellite(p)); });
        });
    menu->addSeparator();
    menu->addAction(QStringLiteral("New Agent…"), this, [this] { editAgent(DraftTiles::newAgent()); });
}

void DraftRoster::editAgent(const AgentEditTarget& target)
{
    if (m_host) m_host->setAgentEdit(target);
}
