/*
 * Keeps a copy of one conversation and turns the user's actions on it into calls on the hub state
 * and the store. open() selects it in the hub, while the menu hands the chosen shelf command and
 * the conversation to ListShelf.
 */
#include "reports/view/ListItem.h"

#include "agents/AgentStore.h"
#include "hubstate/HubPaneState.h"
#include "reports/ListShelf.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QMenu>

ListItem::ListItem(AgentStore& store, HubPaneState& state, QWidget* parent) : QWidget(parent), m_store(store), m_state(state) {}

void ListItem::setChat(const Conversation& chat, bool archived)
{
    // Stored before the early return, since the conversation can change while its archived state
    // does not.
    m_chat = chat;
    if (archived == m_archived) return;
    m_archived = archived;
    if (archived) {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.55);
        setGraphicsEffect(faded);
    } else {
        // The widget owns its effect, so passing null also deletes the faded one.
        setGraphicsEffect(nullptr);
    }
}

void ListItem::open() { m_state.setSelection(HubSelection::chat(m_chat.id)); }

QMenu* ListItem::makeMenu()
{
    auto* menu = new QMenu(this);
    for (const ListShelf::Item& item : ListShelf::menu(m_archived)) {
        if (item.command == ListShelf::Command::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.title);
        action->setObjectName(item.title);
        action->setProperty("destructive", item.destructive);
        // The item may go with the store's refresh; the action keeps its own copy.
        connect(action, &QAction::triggered, menu, [&store = m_store, &state = m_state, chat = m_chat, command = item.command] {
            ListShelf::perform(command, chat, store, state);
        });
    }
    return menu;
}

void ListItem::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu();
    // popup() returns at once, so the menu must outlive this call; without the attribute each
    // right-click would leave one more child on the item.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
