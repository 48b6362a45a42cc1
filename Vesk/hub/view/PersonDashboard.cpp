/*
 * Shows one person's page: a header with edit and delete, cards on their missions, usage and
 * manner of work, and their latest runs. Changes in the store and the people, and the hub's tick,
 * all lead to rebuild(), which makes one of three pages: a note that the person is gone, the edit
 * form, or the dashboard. It sums up what is shown in a signature and stops when that is
 * unchanged; otherwise it makes the whole page anew and swaps it in. Actions go to m_page or the
 * hub's state, and their results come back through the same signals.
 */
#include "hub/view/PersonDashboard.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/view/PersonForm.h"
#include "ui/ClampedLabel.h"
#include "app/Features.h"
#include "app/Palette.h"
#include "ui/SecondaryLabel.h"
#include "base/Time.h"
#include "hub/HubState.h"
#include "hub/view/HubCard.h"
#include "hub/view/HubGrid.h"
#include "ui/IconTile.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


}  // namespace

PersonDashboard::PersonDashboard(const QString& id, AgentStore& store, HubState& state, People& people, QWidget* parent)
    : QWidget(parent), m_id(id), m_store(store), m_state(state), m_people(people), m_page(id, store, people)
{
    m_stack = new QStackedLayout(this);
    connect(&store, &AgentStore::allMissionsChanged, this, &PersonDashboard::rebuild);
    connect(&store, &AgentStore::runsChanged, this, &PersonDashboard::rebuild);
    connect(&people, &People::allChanged, this, &PersonDashboard::rebuild);
    connect(&state, &HubState::ticked, this, &PersonDashboard::rebuild);
    rebuild();
}

// The edit flag is part of the signature, so rebuild() always sees a difference here while the
// person exists.
void PersonDashboard::setEditing(bool on)
{
    if (m_editing == on) return;
    m_editing = on;
    rebuild();
}

void PersonDashboard::confirmDelete() { m_page.confirmDelete(m_state); }

void PersonDashboard::rebuild()
{
    // The person is looked up on each run, so a deletion elsewhere turns the page into the note,
    // even while the form is open.
    const std::optional<Person> person = m_page.person();
    // Everything the page shows, so a refresh that changes nothing redraws nothing.
    QString signature = m_editing ? QStringLiteral("editing") : QString();
    // While editing, the signature is just one fixed word. Refreshes and ticks then leave the form
    // alone, and with it whatever has been typed.
    if (person && !m_editing) {
        // The usage rows depend on the current time. They are worked out on every tick, but the
        // page is redrawn only when their text comes out different.
        for (const auto& rows : {m_page.who(), m_page.brain(), m_page.usage(Time::now())})
            for (const auto& [l, v] : rows) signature += l + v;
        // The prefixes keep the lists apart: an agent that moves from the candidates to the
        // missions changes the signature.
        for (const Agent& a : m_page.missions()) signature += QStringLiteral("|m") + a.name + a.title();
        for (const Agent& a : m_page.candidates()) signature += QStringLiteral("|c") + a.name + a.title();
        for (const auto& w : m_page.work()) signature += QStringLiteral("|w") + w.text + w.date;
        signature += person->name + person->role + person->instructions + person->tint().name();
    } else if (!person) {
        signature = QStringLiteral("gone");
    }
    // On the first run m_shown is null, so a page is made whatever the signature says.
    if (m_shown && signature == m_signature) return;
    m_signature = signature;
    QWidget* next = nullptr;

    if (!person) {
        auto* gone = hubSecondary(QStringLiteral("That agent is gone."));
        gone->setAlignment(Qt::AlignCenter);
        next = gone;
    } else if (m_editing) {
        next = new PersonForm(m_people, person, {}, [this](const std::optional<Person>&) {
            // Queued, because ending the edit replaces the form, which is still inside its own
            // callback. With this as the context, the call is dropped if the dashboard is
            // destroyed first.
            QMetaObject::invokeMethod(this, [this] { setEditing(false); }, Qt::QueuedConnection);
        });
    } else {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus);  // its controls take the keyboard, not a filler around them
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);  // the hub's background shows through
        auto* inner = new QWidget;
        auto* centre = new QHBoxLayout(inner);
        centre->setContentsMargins(24, 24, 24, 24);
        auto* host = new QWidget;
        // The content grows with the window up to this width, reached when the area is 1028 wide:
        // 980 plus the two margins of 24.
        host->setMaximumWidth(980);
        centre->addWidget(host, 1);
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(18);

        auto* header = new QHBoxLayout;
        header->setSpacing(16);
        header->addWidget(new TeamAvatarView(TeamAvatar::initialOf(person->name, person->tint()), 64));
        auto* names = new QVBoxLayout;
        names->setSpacing(3);
        auto* name = new QLabel(person->name);
        QFont f = name->font();
        f.setPixelSize(22);
        f.setWeight(QFont::DemiBold);
        name->setFont(f);
        names->addWidget(name);
        names->addWidget(hubSecondary(m_page.roleText()));
        header->addLayout(names, 1);
        header->setAlignment(names, Qt::AlignVCenter);
        auto* edit = new HubTileButton(QStringLiteral("slider.horizontal.3"), QStringLiteral("Edit"));
        edit->setObjectName(QStringLiteral("Edit"));
        // This can run directly: the old page goes by deleteLater(), so the button outlives its
        // own click.
        connect(edit, &HubTileButton::clicked, this, [this] { setEditing(true); });
        auto* del = new HubTileButton(QStringLiteral("trash"), QStringLiteral("Delete"));
        del->setObjectName(QStringLiteral("Delete"));
        connect(del, &HubTileButton::clicked, this, [this] {
            // Queued so that the click has finished before the confirmation starts, as the
            // deletion can lead to a rebuild that drops this button.
            QMetaObject::invokeMethod(this, [this] { confirmDelete(); }, Qt::QueuedConnection);
        });
        header->addWidget(edit);
        header->addWidget(del);
        column->addLayout(header);

        auto* grid = new HubGrid(340, 16);
        auto* who = new HubCard(QStringLiteral("Who they are"));
        who->setRows(m_page.who(), 90);
        auto* brain = new HubCard(QStringLiteral("Brain"));
        brain->setRows(m_page.brain(), 90);

        auto* missions = new HubCard(QStringLiteral("Missions"));
        const QList<Agent> seated = m_page.missions();
        if (seated.isEmpty()) missions->addNote(QStringLiteral("Not on a mission yet."));
        for (const Agent& agent : seated) {
            auto* line = new QWidget;
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(14, 6, 14, 6);
            h->setSpacing(10);
            // An agent without an icon gets the sparkles, and one without a mission gets the
            // colour for no kind.
            h->addWidget(new IconTile(agent.icon.isEmpty() ? QStringLiteral("sparkles") : agent.icon,
                                      Palette::colorOfKind(agent.mission ? agent.mission->kind : std::nullopt), 26));
            auto* title = new QPushButton(agent.title());
            title->setFlat(true);
            title->setCursor(Qt::PointingHandCursor);
            // Only the name is captured; selecting the mission by it moves the hub to that
            // mission's page.
            connect(title, &QPushButton::clicked, this, [this, name = agent.name] { m_state.setSelection(HubSelection::mission(name)); });
            h->addWidget(title);
            h->addStretch();
            auto* off = new QPushButton(QStringLiteral("Take off"));
            off->setObjectName(QStringLiteral("takeOff:") + agent.name);
            // The agent is copied into both functions, since the list it came from is gone by the
            // time of the click. Taking it off changes the missions and so rebuilds this page,
            // hence the queued call.
            connect(off, &QPushButton::clicked, this, [this, agent] {
                QMetaObject::invokeMethod(this, [this, agent] { m_page.takeOff(agent); }, Qt::QueuedConnection);
            });
            h->addWidget(off);
            missions->content()->addWidget(line);
        }
        const QList<Agent> candidates = m_page.candidates();
        // The button is left out when there is no mission to offer or the missions feature is off,
        // so its menu is never empty.
        if (!candidates.isEmpty() && Features::on(Feature::missions)) {
            auto* put = new QToolButton;
            put->setObjectName(QStringLiteral("putOn"));
            put->setText(QStringLiteral("Put on a mission…"));
            put->setPopupMode(QToolButton::InstantPopup);
            // The menu belongs to the button and goes with it when the page is replaced.
            auto* menu = new QMenu(put);
            for (const Agent& agent : candidates)
                connect(menu->addAction(agent.title()), &QAction::triggered, this, [this, agent] {
                    QMetaObject::invokeMethod(this, [this, agent] { m_page.putOn(agent); }, Qt::QueuedConnection);
                });
            put->setMenu(menu);
            auto* row = new QHBoxLayout;
            row->setContentsMargins(14, 10, 14, 10);
            row->addWidget(put);
            row->addStretch();
            missions->content()->addLayout(row);
        }

        auto* usage = new HubCard(QStringLiteral("Usage"));
        usage->setRows(m_page.usage(Time::now()), 90);
        auto* how = new HubCard(QStringLiteral("How they work"));
        auto* text = new QLabel(m_page.howTheyWork());
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setContentsMargins(14, 14, 14, 14);
        how->content()->addWidget(text);
        // The grid's cells are added in this order, which is the order the cards are read in.
        for (HubCard* card : {who, brain, missions, usage, how}) grid->addCell(card);
        column->addWidget(grid);

        auto* work = new HubCard(QStringLiteral("Latest work"));
        const QList<PersonPage::WorkLine> lines = m_page.work();
        if (lines.isEmpty()) work->addNote(QStringLiteral("Hasn't run yet."));
        bool first = true;
        for (const PersonPage::WorkLine& w : lines) {
            // Dividers go only between lines: three lines get two.
            if (!first) work->addDivider();
            first = false;
            auto* box = new QWidget;
            auto* v = new QVBoxLayout(box);
            v->setContentsMargins(14, 8, 14, 8);
            v->setSpacing(2);
            auto* t = new ClampedLabel(2, w.text);
            v->addWidget(t);
            // Without a date the line is left out, so no empty row takes up space under the text.
            if (!w.date.isEmpty()) {
                QLabel* d = hubSecondary(w.date);
                QFont small = d->font();
                small.setPixelSize(11);
                d->setFont(small);
                v->addWidget(d);
            }
            work->content()->addWidget(box);
        }
        column->addWidget(work);
        column->addStretch();
        scroll->setWidget(inner);
        inner->setAutoFillBackground(false);  // setWidget() turns it on
        next = scroll;
    }

    // The new page is added and made current before the old one is taken out, so the stack is
    // never without a page in between.
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    if (m_shown) {
        m_stack->removeWidget(m_shown);
        // removeWidget() only takes the page out of the layout. It is deleted later because the
        // rebuild may have been started by one of its own buttons, such as Edit.
        m_shown->deleteLater();
    }
    m_shown = next;
}
