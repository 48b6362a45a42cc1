#include "hub/view/MissionPane.h"

#include "agents/AgentStore.h"
#include "app/Fuel.h"
#include "app/Palette.h"
#include "base/Time.h"
#include "fleet/FleetModel.h"
#include "hub/HubState.h"
#include "hub/MissionActions.h"
#include "hub/view/MissionActionsMenu.h"
#include "missions/DraftTiles.h"
#include "missions/view/MissionQuickEdit.h"
#include "hub/view/MissionRunList.h"
#include "hub/view/MissionSlots.h"
#include "hub/view/MissionTags.h"
#include "hub/view/RunControl.h"
#include "platform/Defaults.h"
#include "ui/ClampedLabel.h"
#include "ui/Divider.h"
#include "ui/FuelBar.h"
#include "ui/IconTile.h"
#include "ui/Popover.h"
#include "ui/SecondaryLabel.h"
#include "ui/Symbols.h"
#include "ui/ToneColor.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A plain button whose face is a row of widgets; a click anywhere on it counts.
class RowButton : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        setCursor(Qt::PointingHandCursor);
    }
    void add(QWidget* w, int stretch = 0)
    {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_row->addWidget(w, stretch);
    }
    QHBoxLayout* row() const { return m_row; }
    QSize sizeHint() const override { return m_row->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QHBoxLayout* m_row;
};

// The archived banner: the card fill of the current appearance, a hairline on top.
class Banner : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Palette::Tone tone = Palette::tone(palette());
        p.fillRect(rect(), Palette::fill(tone));
        p.fillRect(QRect(0, 0, width(), 1), Palette::edge(tone));
    }
};

QPixmap statusDot(bool on, const QPalette& palette)
{
    QPixmap pm(QSize(7, 7) * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = on ? Palette::system(Palette::System::green, Palette::tone(palette)) : Palette::secondary(Palette::tone(palette));
    if (!on) c.setAlphaF(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(0, 0, 7, 7));
    return pm;
}

QLabel* sized(QLabel* label, int pixels)
{
    QFont f = label->font();
    f.setPixelSize(pixels);
    label->setFont(f);
    return label;
}

}  // namespace

MissionPane::MissionPane(const QString& name, AgentStore& store, HubState& state, QWidget* parent)
    : QWidget(parent), m_name(name), m_store(store), m_state(state)
{
    setObjectName(QStringLiteral("missionPane"));
    m_agent = store.views().agentNamed(name);
    const Agent agent = m_agent.value_or(Agent{name, QStringLiteral("newspaper"), {}, {}, std::nullopt});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(6);

    // Row 1: who it is, its tags, chat, menu and run control.
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* titleButton = new RowButton;
    titleButton->setObjectName(QStringLiteral("titleButton"));
    titleButton->row()->setSpacing(8);
    titleButton->setToolTip(QStringLiteral("About this mission: what it's for, when it runs, its team, memory"));
    m_tile = new IconTile(agent.icon, Palette::colorOfKind(agent.mission ? agent.mission->kind : std::nullopt), 30);
    titleButton->add(m_tile);
    // On one line, cut at its end: a long title gives way to the row, not the row to it.
    m_title = new ClampedLabel(1);
    m_title->setObjectName(QStringLiteral("title"));
    QFont tf = m_title->font();
    tf.setPixelSize(17);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setMinimumWidth(60);
    titleButton->add(m_title, 1);
    titleButton->setSizePolicy(QSizePolicy::Preferred, titleButton->sizePolicy().verticalPolicy());
    m_info = new QLabel;
    titleButton->add(m_info);
    connect(titleButton, &QAbstractButton::clicked, this, [this] { m_state.setInspect(QStringLiteral("mission:") + m_name); });
    m_titleButton = titleButton;
    top->addWidget(titleButton);
    m_tags = MissionSlots::tags(agent.mission);
    top->addWidget(m_tags);
    top->addStretch(1);
    m_chatButton = new QToolButton;
    m_chatButton->setObjectName(QStringLiteral("chatButton"));
    m_chatButton->setAutoRaise(true);
    m_chatButton->setToolTip(QStringLiteral("Chat about this mission, with its reports as background"));
    m_chatButton->setAccessibleName(QStringLiteral("Chat about this mission"));
    connect(m_chatButton, &QToolButton::clicked, this, [this] { m_state.setMissionChatOpen(!m_state.missionChatOpen()); });
    top->addWidget(m_chatButton);
    m_actions = new QToolButton;
    m_actions->setObjectName(QStringLiteral("actions"));
    m_actions->setAutoRaise(true);
    m_actions->setPopupMode(QToolButton::InstantPopup);
    m_actions->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_actions->setToolTip(QStringLiteral("Edit, archive, delete. Also on a right-click in the sidebar"));
    m_actions->setAccessibleName(QStringLiteral("More"));
    m_actions->setMenu(new QMenu(m_actions));
    connect(m_actions->menu(), &QMenu::aboutToShow, this, [this] { actionsMenu(); });
    top->addWidget(m_actions);
    m_run = new RunControl([this] { if (m_agent) MissionActions::pull(*m_agent, m_store); },
                           [this] { if (m_agent) MissionActions::stop(*m_agent, m_store); });
    m_run->setObjectName(QStringLiteral("runControl"));
    top->addWidget(m_run);
    rows->addLayout(top);

    // Row 2: the status line, which opens the quick edit.
    auto* status = new RowButton;
    status->setObjectName(QStringLiteral("statusButton"));
    status->row()->setSpacing(6);
    status->setToolTip(QStringLiteral("When it runs, and whether it's on. Click to change"));
    m_dot = new QLabel;
    status->add(m_dot);
    // On one line, cut at its end where the page is narrow.
    m_status = new ClampedLabel(1);
    sized(m_status, 13);
    ToneColor::follow(m_status, ToneColor::secondary());
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setMinimumWidth(60);
    status->add(m_status, 1);
    status->setSizePolicy(QSizePolicy::Preferred, status->sizePolicy().verticalPolicy());
    m_chevron = new QLabel;
    status->add(m_chevron);
    connect(status, &QAbstractButton::clicked, this, [this] { m_state.setQuickEdit(m_name); });
    m_statusButton = status;
    rows->addWidget(status, 0, Qt::AlignLeft);

    // Rows 3 to 7.
    m_worth = sized(new SecondaryLabel, 11);
    m_worth->setObjectName(QStringLiteral("worthLine"));
    m_worth->setToolTip(MissionPage::worthHelp());
    rows->addWidget(m_worth);
    m_fuel = new FuelBar({}, true);
    m_fuel->setObjectName(QStringLiteral("teamFuel"));
    m_fuel->setMaximumWidth(420);
    rows->addWidget(m_fuel);
    m_brief = sized(new SecondaryLabel, 13);
    m_brief->setObjectName(QStringLiteral("brief"));
    rows->addWidget(m_brief);
    m_until = sized(new SecondaryLabel, 11);
    m_until->setObjectName(QStringLiteral("until"));
    rows->addWidget(m_until);
    m_rosterScroll = new QScrollArea;
    m_rosterScroll->setFrameShape(QFrame::NoFrame);
    m_rosterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rosterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rosterScroll->setWidgetResizable(true);
    m_rosterScroll->setFocusPolicy(Qt::NoFocus);  // its avatars take the keyboard, not the strip
    m_rosterScroll->viewport()->setAutoFillBackground(false);
    m_rosterScroll->setWidget(MissionSlots::roster(agent, store, state,
                                                   Defaults::shared().get(DraftTiles::notesKey)));
    m_rosterScroll->widget()->setAutoFillBackground(false);
    m_rosterScroll->setFixedHeight(m_rosterScroll->widget()->sizeHint().height());
    rows->addWidget(m_rosterScroll);
    outer->addWidget(header);

    outer->addWidget(Divider::line());

    // The runs and, beside them, the mission chat.
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("runScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setMinimumWidth(300);
    // Not a stop of its own: the keyboard goes to the runs' controls, which it scrolls to.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_runs = new MissionRunList(store, state, m_scroll);
    m_runs->setObjectName(QStringLiteral("runList"));
    m_scroll->setWidget(m_runs);
    m_runs->setAutoFillBackground(false);
    split->addWidget(m_scroll);
    // The chat is made when first opened: a mission's chat of hundreds of turns is
    // most of what the page would cost, and most visits never open it.
    m_split = split;
    split->setStretchFactor(0, 1);
    outer->addWidget(split, 1);

    // The archived banner.
    m_banner = new Banner;
    m_banner->setObjectName(QStringLiteral("banner"));
    auto* bh = new QHBoxLayout(m_banner);
    bh->setContentsMargins(14, 10, 14, 10);
    bh->addWidget(new SecondaryLabel(QStringLiteral("This mission is archived. Unarchive it to run it again.")), 1);
    auto* unarchive = new QPushButton(QStringLiteral("Unarchive"));
    unarchive->setObjectName(QStringLiteral("unarchive"));
    connect(unarchive, &QPushButton::clicked, this, [this] { if (m_agent) m_store.operations().unarchive(*m_agent); });
    bh->addWidget(unarchive);
    outer->addWidget(m_banner);

    connect(&store, &AgentStore::runsChanged, this, &MissionPane::refresh);
    connect(&store, &AgentStore::agentsChanged, this, &MissionPane::refresh);
    connect(&store, &AgentStore::allMissionsChanged, this, &MissionPane::refresh);
    connect(&store, &AgentStore::archivedChanged, this, &MissionPane::refresh);
    // Paused or back (its `done` marker); on the next turn, as the pause button is the page's own.
    connect(&store, &AgentStore::statusChanged, this, &MissionPane::refresh, Qt::QueuedConnection);
    // The thumbs of the cards and the ratings in the worth line. On the next turn:
    // the rating comes from inside a card's button, which the redraw replaces.
    connect(&store, &AgentStore::rated, this, &MissionPane::refresh, Qt::QueuedConnection);
    connect(&state, &HubState::togglesChanged, this, &MissionPane::followToggles);
    connect(&state, &HubState::ticked, this, &MissionPane::refresh);  // "next run in …"
    m_ready = true;
    refresh();
}

QMenu* MissionPane::actionsMenu()
{
    if (m_agent) MissionActionsMenu::fill(m_actions->menu(), *m_agent, m_store, m_state, true);
    return m_actions->menu();
}

MissionQuickEdit* MissionPane::quickEdit() const { return m_quick; }
Popover* MissionPane::infoPopover() const { return m_infoPop; }

void MissionPane::refresh()
{
    // Put away once shown (the hub closed, the chart over the whole window), the page
    // reads no run: it reads them once, as it shows again.
    if (m_shownOnce && !isVisible()) {
        m_behind = true;
        return;
    }
    m_behind = false;
    if (const std::optional<Agent> fresh = m_store.views().agentNamed(m_name)) m_agent = fresh;
    if (!m_agent) return;
    const Agent& agent = *m_agent;
    const MissionPage page(agent, m_store);
    const MissionPage::Shown s = page.shown(FleetModel::nextRun(agent, m_store), Time::now(), Fuel::inTokens());
    if (!m_drawn || s != m_shown) {
        m_shown = s;
        m_title->setFullText(s.title);
        m_title->setToolTip(s.title);
        // The buttons' faces are rows of labels and pictures: they say in words what they show.
        m_titleButton->setAccessibleName(QStringLiteral("About ") + s.title);
        m_statusButton->setAccessibleName(QStringLiteral("When it runs: ") + s.status);
        m_tile->setSymbol(agent.icon);
        m_tile->setColor(Palette::colorOfKind(agent.mission ? agent.mission->kind : std::nullopt));
        m_dot->setPixmap(statusDot(!s.markers.done, palette()));
        m_status->setFullText(s.status);
        m_worth->setText(s.worth);
        m_fuel->setParts([&] {
            QList<FuelBar::Part> parts;
            for (const MissionPage::SpendPart& p : s.parts) parts << FuelBar::Part{p.id, p.fuel, p.color};
            return parts;
        }());
        m_fuel->setVisible(!s.parts.isEmpty());
        m_brief->setText(s.brief);
        m_brief->setVisible(!s.brief.isEmpty());
        m_until->setText(s.until);
        m_until->setVisible(!s.until.isEmpty());
        m_rosterScroll->setVisible(agent.mission.has_value());
        m_tags->setMission(agent.mission);
        m_run->setState(s.working, !s.markers.done && !s.markers.archived, s.watch);
        m_banner->setVisible(s.markers.archived);
    }
    m_drawn = true;
    // Drawn again only in another grey: a label given a picture is laid out again.
    const QColor secondary = Palette::secondary(Palette::tone(palette()));
    if (secondary != m_symbolsIn) {
        m_symbolsIn = secondary;
        m_info->setPixmap(Symbols::icon(QStringLiteral("info.circle"), secondary, 14).pixmap(14, 14));
        m_chevron->setPixmap(Symbols::icon(QStringLiteral("chevron.down"), secondary, 9).pixmap(9, 9));
        m_actions->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"), secondary, 16));
    }
    m_shownToggled = m_state.toggled();
    m_runs->show(page);
    showChat();
    followPopovers();
}

void MissionPane::followToggles()
{
    // Only a card opened or closed changes the runs; the rest reads no file.
    if (m_state.toggled() != m_shownToggled) return refresh();
    showChat();
    followPopovers();
}

void MissionPane::showChat()
{
    const bool chatOpen = m_state.missionChatOpen();
    m_chatButton->setIcon(Symbols::icon(chatOpen ? QStringLiteral("bubble.right.fill") : QStringLiteral("bubble.right"),
                                        Palette::secondary(Palette::tone(palette())), 16));
    if (chatOpen && !m_chat) {
        m_chat = MissionSlots::chat(m_agent.value_or(Agent{m_name, QStringLiteral("newspaper"), {}, {}, std::nullopt}),
                                    m_store, m_state);
        m_chat->setMinimumWidth(300);
        m_split->addWidget(m_chat);
    }
    if (m_chat) m_chat->setVisible(chatOpen);
}

void MissionPane::followPopovers()
{
    const bool quick = m_state.quickEdit() == m_name;
    if (!quick && m_quickPop) m_quickPop->close();
    const bool inspecting = m_state.inspect() == QStringLiteral("mission:") + m_name;
    if (!inspecting && m_infoPop) m_infoPop->close();
    // Opened from the event loop, so a pop-over that gives way to another has
    // finished closing first.
    if ((quick && !m_quickPop) || (inspecting && !m_infoPop))
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) return;
            if (m_state.quickEdit() == m_name && !m_quickPop) openQuickEdit();
            if (m_state.inspect() == QStringLiteral("mission:") + m_name && !m_infoPop) openInfo();
        });
}

void MissionPane::openQuickEdit()
{
    if (!m_agent) return;
    auto* pop = new Popover(this);
    auto* v = new QVBoxLayout(pop);
    v->setContentsMargins(0, 0, 0, 0);
    // Made from the agent as the store has it now; nothing of an earlier edit survives.
    m_quick = new MissionQuickEdit(*m_agent, m_store, m_state);
    v->addWidget(m_quick);
    m_quickPop = pop;
    connect(pop, &Popover::closed, this, [this] {
        if (m_quick) m_quick->commit();
        // The pop-over's going only ever clears the state, never sets it.
        if (m_state.quickEdit() == m_name) m_state.setQuickEdit(std::nullopt);
    });
    pop->showAt(m_statusButton, Popover::Edge::below);
}

void MissionPane::openInfo()
{
    if (!m_agent) return;
    auto* pop = new Popover(this);
    auto* v = new QVBoxLayout(pop);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(MissionSlots::info(*m_agent, m_store, [this] {
        // The info pop-over gives way to the quick edit.
        m_state.setInspect(std::nullopt);
        m_state.setQuickEdit(m_name);
    }));
    m_infoPop = pop;
    connect(pop, &Popover::closed, this, [this] {
        if (m_state.inspect() == QStringLiteral("mission:") + m_name) m_state.setInspect(std::nullopt);
    });
    pop->showAt(m_titleButton, Popover::Edge::below);
}

void MissionPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Symbols and the status dot are drawn in the appearance's colours.
    if (event->type() == QEvent::PaletteChange && m_ready) {
        m_drawn = false;
        refresh();
    }
}

void MissionPane::showEvent(QShowEvent* event)
{
    m_shownOnce = true;
    if (m_behind) refresh();
    QWidget::showEvent(event);
    followPopovers();
}

void MissionPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Pop-overs are windows of their own: the page going away takes them along.
    if (m_quickPop) m_quickPop->close();
    if (m_infoPop) m_infoPop->close();
}
