/*
 * Builds the profile beside a thread and replaces it whole when its sources change. Data signals
 * go to storeChanged, which discards the recorded key; window state goes to stateChanged, which
 * compares the key first. Both end in schedule, which posts one queued check however many signals
 * arrive in a turn. That check calls refresh if the pane is shown and out of date: it drops the
 * old content, sets the header, records the new key and fills the scroll area with a contact's
 * card or with the page from profile().
 */
#include "profiles/view/ProfilePane.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "platform/Defaults.h"
#include "profiles/AgentCard.h"
#include "profiles/ProfileTiles.h"
#include "profiles/TeamProfile.h"
#include "profiles/view/ActionTile.h"
#include "profiles/view/AgentCardView.h"
#include "profiles/view/FactsBox.h"
#include "profiles/view/NameSpeaker.h"
#include "profiles/view/PillStyle.h"
#include "profiles/view/ProfileTabBlock.h"
#include "profiles/view/Tints.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/TeamWho.h"
#include "teamchat/thread/Threads.h"
#include "teamchat/view/TeamAvatarView.h"
#include "teamchat/view/TypingLabel.h"
#include "ui/ThinScrollers.h"
#include "ui/PaletteFollow.h"
#include "ui/Symbol.h"
#include "ui/ToneColor.h"
#include "ui/WrapLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Pane = TeamChatState::Pane;

// The round header button: a bold symbol in a faint 30-point circle.
class RoundButton final : public QAbstractButton {
public:
    explicit RoundButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
    }
    void setSymbol(const QString& name)
    {
        m_symbol = Symbol(name);
        update();
    }
    QString symbol() const { return m_symbol.name(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor text = palette().color(QPalette::WindowText);
        p.setPen(Qt::NoPen);
        // The factor is 0.1 * 0.6 = 0.06 at rest and 0.06 * 1.6 = 0.096 while pressed.
        p.setBrush(Tints::faded(text, 0.1 * 0.6 * (isDown() ? 1.6 : 1.0)));
        p.drawEllipse(QRectF(rect()));
        // A 12-point box starting at 9 sits in the middle of the 30-point circle: 9 + 12 + 9.
        m_symbol.paint(&p, QRectF(9, 9, 12, 12), Tints::faded(text, 0.75));
    }

private:
    Symbol m_symbol;
};

QLabel* secondaryLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Tints::sized(label->font(), 13));
    ToneColor::follow(label, ToneColor::secondary());
    return label;
}

}  // namespace

ProfilePane::ProfilePane(AgentStore& store, TeamChatState& state, People& people, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_people(people)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(52);
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(16, 0, 16, 0);
    auto* round = new RoundButton(header);
    // Kept under its base type, because RoundButton is local to this file; refresh casts it back,
    // so m_header may hold nothing but a RoundButton.
    m_header = round;
    connect(round, &QAbstractButton::clicked, this, &ProfilePane::escape);
    bar->addWidget(round);
    bar->addStretch(1);
    m_edit = new PillButton(QStringLiteral("Edit"), false, header);
    connect(m_edit, &QAbstractButton::clicked, this, [] { ProfileTiles::renameAssistant(); });
    bar->addWidget(m_edit);
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // its controls take the keyboard, not a filler around them
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Bars over the content, shown while scrolling: a profile that fits shows none,
    // and the tiles and cards keep the pane's whole width.
    ThinScrollers::apply(m_scroll);
    column->addWidget(m_scroll, 1);

    // Esc reaches the pane only while it shows.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The window context lets Esc work wherever the focus is in the window, not just inside the
    // pane.
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &ProfilePane::escape);

    // These sources can alter what the profile shows while selection, card, tab and tick stay the
    // same, so they must go to storeChanged; stateChanged would find an equal key and do nothing.
    connect(&store, &AgentStore::runsChanged, this, &ProfilePane::storeChanged);
    connect(&store, &AgentStore::agentsChanged, this, &ProfilePane::storeChanged);
    connect(&store, &AgentStore::allMissionsChanged, this, &ProfilePane::storeChanged);
    connect(&store, &AgentStore::rated, this, &ProfilePane::storeChanged);
    connect(&people, &People::reloaded, this, &ProfilePane::storeChanged);
    // The key, not the rename: a hand edit of the settings file renames too.
    Defaults::shared().watch(Mirel::nameKey, this, [this](const QString&) { storeChanged(); });
    // Comes from the window's state, yet the key has no field for group files, so it is treated
    // like a store change.
    connect(&state, &TeamChatState::groupFilesChanged, this, &ProfilePane::storeChanged);
    connect(&state, &TeamChatState::selectionChanged, this, &ProfilePane::stateChanged);
    connect(&state.look(), &TeamChatLook::changed, this, &ProfilePane::stateChanged);  // the reaction tick
    // Nothing is read for a pane that is not open; opening it makes the content.
    round->setSymbol(QStringLiteral("xmark"));
    round->setToolTip(QStringLiteral("Close"));
    round->setAccessibleName(QStringLiteral("Close"));
    m_edit->hide();
    // A pane made while the profile is already open gets its content before the constructor
    // returns, without waiting for the event loop.
    if (shown()) refresh();
}

// The state's card comes first and the one-to-one member is the fallback. The id chosen must
// resolve in the store; a state card that does not resolve gives nullopt, without a second try
// with the chat's member.
std::optional<QString> ProfilePane::cardContact(const ChatID& chat, const TeamChatState& state,
                                                const AgentStore& store)
{
    std::optional<QString> id = state.card();
    if (!id) id = MembersLinks::dmCard(chat, store);
    if (id && Contacts::contact(*id, store)) return id;
    return std::nullopt;
}

// Goes back one level per call: with a card set in the state, the first call clears it and the
// next one returns to the thread. A one-to-one chat's own card is not in the state, so there one
// call closes the pane.
void ProfilePane::escape()
{
    if (m_state.card()) m_state.setCard(std::nullopt);
    else m_state.setPane(Pane::thread);
}

// The window state the content depends on. Any further state that refresh reads has to join Key or
// be routed to storeChanged, or else stateChanged would take old content for current.
ProfilePane::Key ProfilePane::key() const
{
    return {m_state.selected(), m_state.card(), m_state.profileTab(), m_state.look().reactTick()};
}

bool ProfilePane::shown() const
{
    return m_state.pane() == Pane::profile && m_state.selected().has_value();
}

void ProfilePane::storeChanged()
{
    // An empty m_built equals no key, so the posted check rebuilds even when the window state is
    // unchanged. If the pane is hidden by then, it stays empty and the next stateChanged does not
    // return early.
    m_built.reset();
    schedule();
}

void ProfilePane::stateChanged()
{
    // A signal that leaves the key as it was ends here, so the content and its scroll position
    // stay as they are.
    if (m_built && *m_built == key()) return;
    schedule();
}

void ProfilePane::schedule()
{
    if (m_posted) return;
    m_posted = true;
    // Queued with the pane as its context, so the call is dropped if the pane is destroyed first.
    // Three signals in one turn find m_posted set after the first and give one rebuild.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refresh, so a signal raised during the rebuild can post another
            // check.
            m_posted = false;
            // Tested again here because the pane may have closed, or been refreshed directly,
            // since the call was posted.
            if (shown() && !(m_built && *m_built == key())) refresh();
        },
        Qt::QueuedConnection);
}

void ProfilePane::refresh()
{
    // The old content may be in the middle of a click: it goes at the next turn.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        // takeWidget gives up ownership, so the old page has to be deleted here.
        old->deleteLater();
    }
    // These pointed into the page just removed; they are cleared before the early return below so
    // the accessors never hand out the old widgets.
    m_content = nullptr;
    m_card = nullptr;
    m_tabs = nullptr;
    const std::optional<ChatID> chat = m_state.selected();
    const std::optional<QString> contactID = chat ? cardContact(*chat, m_state, m_store) : std::nullopt;
    const TeamWho who = chat ? TeamWho::of(*chat, m_store) : TeamWho{};

    auto* round = static_cast<RoundButton*>(m_header);
    // Decided by the state's card, not by contactID: a one-to-one chat shows a card with nothing
    // behind it to go back to, so its button stays Close.
    if (m_state.card()) {
        round->setSymbol(QStringLiteral("chevron.left"));
        round->setToolTip(QStringLiteral("Back to ") + who.title);
        round->setAccessibleName(QStringLiteral("Back"));
    } else {
        round->setSymbol(QStringLiteral("xmark"));
        round->setToolTip(QStringLiteral("Close"));
        round->setAccessibleName(QStringLiteral("Close"));
    }
    m_edit->setVisible(!m_state.card() && !contactID && chat && chat->kind == ChatID::Kind::mirel);
    // Recorded before the return, so a pane without a chat also counts as built for its key.
    m_built = key();
    if (!chat) return;

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 0, 16, 20);
    column->setSpacing(16);
    if (contactID) {
        // cardContact has just resolved this id against the same store, which is what the
        // dereference relies on.
        const AgentCard card(*Contacts::contact(*contactID, m_store), *chat, m_store, m_state, m_people);
        m_card = new AgentCardView(card, page);
        column->addWidget(m_card);
    } else {
        column->addWidget(profile(*chat));
    }
    column->addStretch(1);
    m_content = page;
    // The page gets its layout and children first, as QScrollArea expects, and from here on the
    // scroll area owns it.
    m_scroll->setWidget(page);
    // Has to come after setWidget, which turns the fill on.
    page->setAutoFillBackground(false);  // the pane's own background shows through
}

// Returns a page without a parent, which refresh puts in its column, and sets m_tabs on the way.
// The tiles row and the facts box are left out when empty, so they leave no spacing behind.
QWidget* ProfilePane::profile(const ChatID& chat)
{
    const TeamWho who = TeamWho::of(chat, m_store);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new TeamAvatarView(who.avatar, 84, false, page), 0, Qt::AlignHCenter);

    auto* identity = new QVBoxLayout;
    identity->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // The stretches at both ends centre the name and the speaker button as one group.
    titleRow->addStretch(1);
    auto* title = new WrapLabel(who.title, page);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter);
    title->setFont(Tints::sized(font(), 20, QFont::DemiBold));
    titleRow->addWidget(title);
    if (chat.kind == ChatID::Kind::mirel) titleRow->addWidget(new NameSpeaker(who.title, std::nullopt, page));
    titleRow->addStretch(1);
    identity->addLayout(titleRow);
    // While the agent works, the typing label takes the place of the status line and of its clear
    // button.
    if (who.working) {
        identity->addWidget(new TypingLabel(QStringLiteral("working"), page), 0, Qt::AlignHCenter);
    } else {
        auto* status = new QHBoxLayout;
        status->setSpacing(6);
        status->addStretch(1);
        status->addWidget(secondaryLine(who.subtitle, page));
        if (ProfileTiles::clearable(who)) {
            auto* clear = new QToolButton(page);
            clear->setAutoRaise(true);
            clear->setToolTip(QStringLiteral("Clear status"));
            clear->setAccessibleName(QStringLiteral("Clear status"));
            PaletteFollow::icon(clear, QStringLiteral("xmark.circle.fill"), 14);
            // The agent is copied into the handler because who is a local, gone by the time of a
            // click. Clearing the status means setting the agent active again.
            connect(clear, &QToolButton::clicked, this, [this, agent = *who.agent] { m_store.operations().setActive(agent, true); });
            status->addWidget(clear);
        }
        status->addStretch(1);
        identity->addLayout(status);
    }
    column->addLayout(identity);

    // Without tiles the info card (or the tabs) follows the status line directly.
    const QList<ProfileTile> tiles = ProfileTiles::tiles(chat, who, m_store, m_state);
    if (!tiles.isEmpty()) column->addWidget(ActionTile::row(tiles, page));

    QList<FactsBox::Fact> facts;
    for (const TeamProfile::InfoRow& row : TeamProfile::infoRows(chat, who, m_store))
        facts.append({row.value, row.label, row.copy});
    if (!facts.isEmpty()) column->addWidget(new FactsBox(facts, page));

    m_tabs = new ProfileTabBlock(chat, who, Threads::thread(chat, m_store), m_store, m_state, m_people, page);
    column->addWidget(m_tabs);
    return page;
}
