/*
 * Builds one agent's page once in the constructor, then keeps it current by comparing fresh data
 * with what was last drawn. Store and hub signals run refresh(), which reads rows and texts from
 * m_page and ends in fillTools() and fillWork() for the two cards that build their own lines.
 * Tools also arrive by a second path: showing the page starts a load, the toolbox's signals lead
 * to fillTools(), and a flipped switch goes back into the toolbox. The header's buttons all pass
 * through trigger(), which picks the service that carries out the action.
 */
#include "hub/view/AgentDashboard.h"

#include "agents/AgentStore.h"
#include "ui/ClampedLabel.h"
#include "ui/ToggleSwitch.h"
#include "app/Palette.h"
#include "ui/SecondaryLabel.h"
#include "base/Time.h"
#include "fleet/FleetModel.h"
#include "hub/HubState.h"
#include "platform/Workspace.h"
#include "hub/view/HubCard.h"
#include "hub/view/HubGrid.h"
#include "app/Navigation.h"
#include "teamchat/TeamChat.h"
#include "ui/Symbols.h"
#include "teamchat/view/TeamAvatarView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// Returned without a parent: the card layout it is added to takes it over. The text can be
// selected and copied but not edited.
QLabel* monospace()
{
    auto* l = new QLabel;
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(12);
    l->setFont(f);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setContentsMargins(14, 6, 14, 4);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

void reveal(const QString& path)
{
    Workspace::shared().reveal(path);
}

}  // namespace

// Name and avatar are taken from the contact here and not touched by refresh(), while the subtitle
// starts empty and is filled there.
AgentDashboard::AgentDashboard(const TeamContact& contact, AgentStore& store, HubState& state, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_page(contact, store)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);  // its controls take the keyboard, not a filler around them
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);  // the hub's background shows through
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("agentPage"));
    auto* centre = new QHBoxLayout(inner);
    centre->setContentsMargins(24, 24, 24, 24);
    // Keeps the page readable in a wide window: the column grows to 980 pixels and the stretches
    // on both sides share what is left. In a 1200 pixel viewport the margins leave 1152, so each
    // side gets 86.
    auto* columnHost = new QWidget;
    columnHost->setMaximumWidth(980);
    centre->addStretch(0);
    centre->addWidget(columnHost, 1);
    centre->addStretch(0);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);  // setWidget() turns it on

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    m_avatar = new TeamAvatarView(contact.avatar, 64);
    header->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    m_name = new QLabel(contact.name);
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(22);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_subtitle = hubSecondary(QString());
    names->addWidget(m_name);
    names->addWidget(m_subtitle);
    header->addLayout(names, 1);
    header->setAlignment(names, Qt::AlignVCenter);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    header->addLayout(m_buttons);
    column->addLayout(header);

    // The six cards.
    auto* grid = new HubGrid(340, 16);
    m_brain = new HubCard(QStringLiteral("Brain"));
    m_job = new HubCard(QStringLiteral("Job"));
    m_tools = new HubCard(QStringLiteral("Tools"));
    m_usage = new HubCard(QStringLiteral("Usage"));
    m_memory = new HubCard(QStringLiteral("Memory"));
    m_instructions = new HubCard(QStringLiteral("Instructions"));
    for (HubCard* card : {m_brain, m_job, m_tools, m_usage, m_memory, m_instructions}) grid->addCell(card);
    column->addWidget(grid);

    m_memoryText = monospace();
    m_memory->content()->addWidget(m_memoryText);
    m_memory->addNote(m_page.memoryCaption(), 0.85);

    m_instructionsText = monospace();
    m_instructions->content()->addWidget(m_instructionsText);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(14, 4, 14, 6);
    QLabel* caption = hubSecondary(QStringLiteral("What Claude is told before each run. persona.md"), 11);
    foot->addWidget(caption, 1);
    // The button exists only if the page has a mission agent while it is being built, and its path
    // is fixed at that moment. refresh() neither adds the button later nor changes where it leads.
    if (const std::optional<Agent> agent = m_page.missionAgent()) {
        auto* open = new QPushButton(QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("openPersona"));
        const QString path = agent->dir + QStringLiteral("/persona.md");
        connect(open, &QPushButton::clicked, this, [path] { Workspace::shared().openFile(path); });
        foot->addWidget(open);
    }
    m_instructions->content()->addLayout(foot);

    m_work = new HubCard(QStringLiteral("Latest work"));
    column->addWidget(m_work);
    column->addStretch();

    // With this page as the receiver, Qt drops these connections when the page is destroyed,
    // though the store and the hub state may live on. The toolbox's signals go to fillTools()
    // alone, so a tools reply doesn't run the rest of refresh().
    connect(&store, &AgentStore::agentsChanged, this, &AgentDashboard::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &AgentDashboard::refresh);
    connect(&store, &AgentStore::runsChanged, this, &AgentDashboard::refresh);
    connect(&store, &AgentStore::rated, this, &AgentDashboard::refresh);  // "Your ratings"
    connect(&state, &HubState::ticked, this, &AgentDashboard::refresh);  // times of the last and next runs
    connect(&m_toolbox, &ToolboxModel::agentsChanged, this, &AgentDashboard::fillTools);
    connect(&m_toolbox, &ToolboxModel::loadingChanged, this, &AgentDashboard::fillTools);
    // Has to come after the cards, labels and button layout exist, because refresh() uses them
    // without checking for null.
    refresh();
}

// Qt also sends this event when a minimised window is restored, so one page may load several
// times. The constructor itself asks for no list.
void AgentDashboard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_toolbox.load();
}

// The agent is looked up at the moment of the click, not when the button was drawn. Stop and files
// do nothing when the page has no mission agent by then.
void AgentDashboard::trigger(AgentPage::Action action)
{
    switch (action) {
    case AgentPage::Action::message:
        Navigation::shared().openTeamChat();
        m_page.message(TeamChat::state());
        break;
    case AgentPage::Action::runNow: m_store.launcher().vesk(m_page.runNowArgs()); break;
    case AgentPage::Action::stop:
        if (const std::optional<Agent> agent = m_page.missionAgent()) m_store.requests().stop(*agent);
        break;
    case AgentPage::Action::edit:
        switch (m_page.edit(m_state)) {
        case AgentPage::Edit::sheet: break;  // the hub shows the sheet the state now asks for
        case AgentPage::Edit::form: Navigation::shared().missionForm(m_page.missionAgent()->name); break;
        case AgentPage::Edit::none: break;
        }
        break;
    case AgentPage::Action::files:
        if (const std::optional<Agent> agent = m_page.missionAgent()) reveal(agent->dir);
        break;
    }
}

// Runs on each tick as well as on data changes, so it has to stay cheap when nothing is new.
// Subtitle, memory and instructions are plain texts set each time; buttons, rows, tools and work
// are compared first.
void AgentDashboard::refresh()
{
    m_subtitle->setText(m_page.subtitle());
    const QList<AgentPage::Button> buttons = m_page.buttons();
    // Rebuilding on every tick would destroy a button between press and release and lose the
    // click, along with its keyboard focus. Only a real difference replaces the tiles.
    if (buttons != m_shownButtons) {
        m_shownButtons = buttons;
        // takeAt() hands over the layout item but leaves the widget a visible child of the page,
        // so it is hidden at once. Its deletion waits for the event loop because this may run
        // inside that very button's click, by way of trigger().
        while (QLayoutItem* item = m_buttons->takeAt(0)) {
            if (item->widget()) item->widget()->hide();
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        for (const AgentPage::Button& b : buttons) {
            auto* tile = new HubTileButton(b.symbol, b.label);
            tile->setObjectName(b.label);
            // The action is copied into the handler, since b refers to a list that ends with this
            // call.
            connect(tile, &HubTileButton::clicked, this, [this, action = b.action] { trigger(action); });
            m_buttons->addWidget(tile);
        }
    }
    // Read once, so the Job and Usage cards are worked out for the same moment.
    const QDateTime now = Time::now();
    const AgentPage::Rows brain = m_page.brain();
    // m_workDrawn is still false during the first refresh, because fillWork() sets it at the end.
    // That forces the first drawing even when the rows are empty and so equal the empty
    // m_shownBrain. The Job and Usage checks below rely on the same order, so fillWork() has to
    // stay after them.
    if (brain != m_shownBrain || !m_workDrawn) m_brain->setRows(m_shownBrain = brain);
    const std::optional<Agent> missionAgent = m_page.missionAgent();
    const AgentPage::Rows job =
        m_page.job(now, missionAgent ? FleetModel::nextRun(*missionAgent, m_store) : std::nullopt);
    if (job != m_shownJob || !m_workDrawn) m_job->setRows(m_shownJob = job);
    const AgentPage::Rows usage = m_page.usage(now);
    if (usage != m_shownUsage || !m_workDrawn) m_usage->setRows(m_shownUsage = usage);
    m_memoryText->setText(m_page.memoryText());
    m_instructionsText->setText(m_page.instructionsText());
    fillTools();
    fillWork();
}

// Rebuilds the Tools card when the tools or the note differ from the last drawing. A tool's on
// state is part of the comparison, so a switch that the toolbox puts back is drawn again in its
// old position. m_shownToolsNote starts as "-" so that an empty tool list doesn't pass for already
// drawn on the first call.
void AgentDashboard::fillTools()
{
    const std::optional<ToolboxAgent> mine = m_page.toolboxAgent(m_toolbox.agents());
    const QList<ToolboxTool> tools = mine ? mine->tools : QList<ToolboxTool>();
    const QString note = m_page.toolsNote(m_toolbox);
    if (tools == m_shownTools && note == m_shownToolsNote) return;
    m_shownTools = tools;
    m_shownToolsNote = note;
    m_tools->clear();
    // The note is drawn only in place of missing rows. When there are rows, a changed note still
    // causes a rebuild, which also fetches the footer again.
    if (tools.isEmpty()) {
        m_tools->addNote(note)->setObjectName(QStringLiteral("toolsNote"));
        return;
    }
    bool first = true;
    for (const ToolboxTool& tool : tools) {
        if (!first) m_tools->addDivider();
        first = false;
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(14, 7, 14, 7);
        h->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new QLabel(tool.title));
        texts->addWidget(hubSecondary(tool.touches, 11));
        h->addLayout(texts, 1);
        auto* toggle = new ToggleSwitch;
        toggle->setObjectName(tool.id);
        toggle->setAccessibleName(tool.title);
        // Set before the connection below is made, so drawing a switch can't be taken for the user
        // flipping it.
        toggle->setChecked(tool.on);
        toggle->setEnabled(!tool.orgOff);
        // The toolbox ignores an agent that no longer equals its listed one, so the handler keeps
        // only the tool's id and fetches the agent afresh on each flip. If the agent or the id has
        // gone meanwhile, nothing is sent.
        connect(toggle, &ToggleSwitch::toggled, this, [this, id = tool.id](bool on) {
            const std::optional<ToolboxAgent> agent = m_page.toolboxAgent(m_toolbox.agents());
            if (!agent) return;
            // t refers to the local copy of the agent, not to the toolbox's own list, so it stays
            // valid while set() changes that list.
            for (const ToolboxTool& t : agent->tools)
                if (t.id == id) m_toolbox.set(*agent, t, on);
        });
        h->addWidget(toggle, 0, Qt::AlignVCenter);
        m_tools->content()->addWidget(line);
    }
    const QString footer = m_page.toolsFooter(m_toolbox);
    if (!footer.isEmpty()) m_tools->addNote(footer, 0.85);
}

// Without m_workDrawn, an agent with no runs would match the empty m_shownWork on the first call
// and leave the card blank instead of saying that it hasn't run yet.
void AgentDashboard::fillWork()
{
    const QList<AgentPage::WorkLine> work = m_page.work();
    if (m_workDrawn && work == m_shownWork) return;
    m_workDrawn = true;
    m_shownWork = work;
    m_work->clear();
    if (work.isEmpty()) {
        m_work->addNote(QStringLiteral("Hasn't run yet."));
        return;
    }
    const Palette::Tone tone = Palette::tone(palette());
    bool first = true;
    for (const AgentPage::WorkLine& w : work) {
        if (!first) m_work->addDivider();
        first = false;
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(14, 8, 14, 8);
        h->setSpacing(10);
        // Any tone other than done or working falls through to one fixed orange, which doesn't
        // depend on the palette's tone.
        const QColor colour = w.tone == AgentPage::WorkLine::Tone::done      ? Palette::system(Palette::System::green, tone)
                              : w.tone == AgentPage::WorkLine::Tone::working ? Palette::system(Palette::System::blue, tone)
                                                                             : QColor(255, 149, 0);
        auto* symbol = new QLabel;
        symbol->setPixmap(Symbols::icon(w.symbol, colour, 16).pixmap(16, 16));
        h->addWidget(symbol, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* summary = new ClampedLabel(2, w.summary);
        texts->addWidget(summary);
        // Date and fuel are each left out when empty, so there is no stray gap, and with neither
        // the line shows just its summary.
        QStringList meta;
        if (!w.date.isEmpty()) meta << w.date;
        if (!w.fuel.isEmpty()) meta << w.fuel;
        if (!meta.isEmpty()) texts->addWidget(hubSecondary(meta.join(QStringLiteral("  ")), 11));
        h->addLayout(texts, 1);
        auto* folder = new QToolButton;
        folder->setAutoRaise(true);
        folder->setIcon(Symbols::icon(QStringLiteral("folder"), Palette::secondary(tone), 14));
        folder->setToolTip(QStringLiteral("Show this run's files"));
        folder->setAccessibleName(QStringLiteral("Show this run's files"));
        // Copies the folder's path, because w ends with this call while the button lives on.
        connect(folder, &QToolButton::clicked, this, [dir = w.dir] { reveal(dir); });
        h->addWidget(folder, 0, Qt::AlignTop);
        m_work->content()->addWidget(line);
    }
}
