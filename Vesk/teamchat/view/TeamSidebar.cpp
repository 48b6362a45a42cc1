/*
 * Lays out the chat window's left column and passes what the user does in it to the shared
 * TeamChatState. The search text lives in that state: typing and the clear button write to it, and
 * follow copies it back into the field when searchChanged arrives, so a search changed elsewhere
 * shows here too. The compose button opens a menu built at each click from the list composeItems
 * gives for the current flavor. The chat list gets the same state and the list model directly.
 */
#include "teamchat/view/TeamSidebar.h"

#include "app/Palette.h"
#include "app/Navigation.h"
#include "teamchat/list/TeamChatList.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/ChatListView.h"
#include "teamchat/view/RowPaint.h"
#include "ui/ClosureMenuItem.h"
#include "ui/PaletteFollow.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The compose button: a pencil in a faint 36-point circle.
class ComposeButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // The base class's painting is left out on purpose, so no button frame, hover or pressed look
    // appears, just the circle and the pencil.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette::Tone tone = Palette::tone(palette());
        p.setPen(Qt::NoPen);
        p.setBrush(RowPaint::faded(Palette::secondary(tone), 0.16));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // In the 36 by 36 button this box runs from 10 to 27 across and 8 to 25 down, so its
        // centre is 18.5, 16.5, a little above the circle's own centre.
        m_pencil.paint(&p, QRectF(10, 8, 17, 17), palette().color(QPalette::WindowText));
    }

private:
    const Symbol m_pencil{QStringLiteral("square.and.pencil")};
};

// The search field's rounded fill.
class SearchBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Panel::paint(p, QRectF(rect()), 10, RowPaint::faded(Palette::secondary(Palette::tone(palette())), 0.18 * 0.7));
    }
};

}  // namespace

QList<TeamSidebar::ComposeItem> TeamSidebar::composeItems(Flavor flavor)
{
    QList<ComposeItem> items{{QStringLiteral("New Chat"), QStringLiteral("square.and.pencil")}};
    // One flavor has missions outright; two others have them only when their fixed feature list
    // says so. With any other flavor the menu is New Chat alone.
    const bool missions = flavor == Flavor::tromble ||
                          (flavor == Flavor::ostrilla && Flavor::ostrillaFeatures().contains(Feature::missions)) ||
                          (flavor == Flavor::tavlin && Flavor::tavlinFeatures().contains(Feature::missions));
    if (missions)
        items << ComposeItem{QStringLiteral("New Mission"), QStringLiteral("scope")}
              << ComposeItem{QStringLiteral("New Agent"), QStringLiteral("person.badge.plus")};
    return items;
}

TeamSidebar::TeamSidebar(AgentStore& store, TeamChatState& state, TeamChatList& list, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title bar: "Chats" centred over the whole bar, the compose button at its end.
    auto* bar = new QWidget(this);
    // The same height as the header TeamThread sets, 52, so the two bars match.
    bar->setFixedHeight(52);
    auto* title = new QLabel(QStringLiteral("Chats"), bar);
    title->setFont(RowPaint::font(13, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    m_compose = new ComposeButton(bar);
    m_compose->setFixedSize(36, 36);
    m_compose->setToolTip(QStringLiteral("New chat or new mission"));
    m_compose->setAccessibleName(QStringLiteral("New chat or new mission"));
    m_compose->setCursor(Qt::PointingHandCursor);
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(12, 0, 12, 0);
    // Title and button share one grid cell. That centres the title on the whole bar; in a row, the
    // button's width would push it to the left.
    grid->addWidget(title, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_compose, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(bar);
    connect(m_compose, &QToolButton::clicked, this, [this] {
        // Built at the click and freed on closing, since composeMenu leaves ownership to its
        // caller.
        QMenu* menu = composeMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    });

    // The search field.
    auto* outer = new QWidget(this);
    auto* outerLayout = new QHBoxLayout(outer);
    outerLayout->setContentsMargins(12, 0, 12, 8);
    auto* box = new SearchBox(outer);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(6);
    auto* glass = new QLabel(box);
    PaletteFollow::icon(glass, QStringLiteral("magnifyingglass"), 14);
    m_search = new QLineEdit(box);
    m_search->setAccessibleName(QStringLiteral("Search chats"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setFrame(false);
    // The line edit paints no base of its own, so the rounded fill of the box behind it shows
    // through.
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    m_search->setText(state.search());
    m_clear = new QToolButton(box);
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear the search"));
    PaletteFollow::icon(m_clear, QStringLiteral("xmark.circle.fill"), 14);
    row->addWidget(glass);
    row->addWidget(m_search, 1);
    row->addWidget(m_clear);
    outerLayout->addWidget(box);
    column->addWidget(outer);
    // textEdited fires for the user's typing but not for setText, so the copy back in follow does
    // not write to the state again.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setSearch(text); });
    connect(m_clear, &QToolButton::clicked, this, [this] { m_state.setSearch(QString()); });

    m_list = new ChatListView(list, state, this);
    m_list->setAccessibleName(QStringLiteral("Chats"));
    column->addWidget(m_list, 1);

    connect(&state, &TeamChatState::searchChanged, this, &TeamSidebar::follow);
    // Called once by hand, since the clear button's visibility has to match a search that was
    // already in the state.
    follow();
}

void TeamSidebar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background(Palette::tone(palette())));
}

void TeamSidebar::follow()
{
    // Setting equal text would still move the cursor to the end, which would disturb typing in the
    // middle of the field.
    if (m_search->text() != m_state.search()) m_search->setText(m_state.search());
    m_clear->setVisible(!m_state.search().isEmpty());
}

QMenu* TeamSidebar::composeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const ComposeItem& item : composeItems(Flavor::current())) {
        std::function<void()> action;
        // The closures are matched by title, so a title changed in composeItems must change here
        // as well. A title that matches neither falls through to New Agent.
        if (item.title == QLatin1String("New Chat")) {
            action = [this] { m_state.newChat(); };
        } else if (item.title == QLatin1String("New Mission")) {
            action = [] { Navigation::shared().newMission(); };
        } else {
            action = [this] {
                m_state.setTab(TeamChatState::Tab::chats);
                // The person id is cleared before the pane switches. TeamDetail reads both, and an
                // id left over would open its form on that person instead of a new one.
                m_state.setEditingPerson(std::nullopt);
                m_state.setPane(TeamChatState::Pane::newAgent);
            };
        }
        menu->addAction(new ClosureMenuItem(item.title, item.symbol, action, menu));
    }
    return menu;
}
