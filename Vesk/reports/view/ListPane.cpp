/*
 * Frames the pane and keeps it current. Store signals, hub ticks and three shared defaults all
 * lead to refresh(), which reads source(), relabels the header's switch, filters through ListShelf
 * and hands the result to place(). The constructor can't make the first refresh() itself, because
 * both of those methods are still pure virtual while it runs.
 */
#include "reports/view/ListPane.h"

#include "agents/AgentStore.h"
#include "base/Time.h"
#include "reports/ChatShelf.h"
#include "hubstate/HubPaneState.h"
#include "reports/ListShelf.h"
#include "reports/view/ListHeader.h"
#include "platform/Defaults.h"
#include "ui/Divider.h"
#include "ui/SecondaryLabel.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

ListPane::ListPane(AgentStore& store, HubPaneState& state, const QString& icon, const QColor& colour, const QString& title,
                   const std::optional<QString>& note, const QString& emptyText, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new ListHeader(icon, colour, title, note);
    column->addWidget(m_header);
    column->addWidget(Divider::line());

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    scroll->setWidget(m_content);
    column->addWidget(scroll, 1);
    // A child of the content but in no layout yet, since the content gets its layout from the
    // derived pane.
    m_empty = new SecondaryLabel(emptyText, m_content);
    m_empty->setObjectName(QStringLiteral("empty"));

    connect(&store, &AgentStore::runsChanged, this, &ListPane::refresh);
    connect(&store, &AgentStore::agentsChanged, this, &ListPane::refresh);
    connect(&state, &HubPaneState::ticked, this, &ListPane::refresh);  // relative dates, a chat archived from its menu
    Defaults& defaults = Defaults::shared();
    defaults.watch(ListShelf::showArchived, this, [this](bool) { refresh(); });
    defaults.watch(ChatShelf::archivedKey, this, [this](const QStringList&) { refresh(); });
    defaults.watch(ChatShelf::keptKey, this, [this](const QStringList&) { refresh(); });
}

QList<Conversation> ListPane::shown() const
{
    // Worked out afresh on each call, so it can be ahead of what the last refresh() placed.
    return ListShelf::shown(source(), Defaults::shared().get(ListShelf::showArchived), Time::now());
}

void ListPane::refresh()
{
    // One moment serves the switch text, the filter and place(), so they can't disagree about a
    // conversation whose time runs out in between.
    const QDateTime now = Time::now();
    const QList<Conversation> all = source();
    // Given the whole list, not the filtered one, so the switch can speak of conversations that
    // are hidden now.
    m_header->setSwitchText(ListShelf::switchText(all, now));
    const QList<Conversation> list = ListShelf::shown(all, Defaults::shared().get(ListShelf::showArchived), now);
    m_empty->setVisible(list.isEmpty());
    place(list, now);
}

QStringList ListPane::idsOf(const QList<Conversation>& chats)
{
    QStringList out;
    for (const Conversation& c : chats) out << c.id;
    return out;
}
