#include "teamchat/list/TeamMessageMenu.h"

#include "agents/AgentStore.h"
#include "agents/Conversation.h"
#include "platform/Alerts.h"
#include "platform/Clipboard.h"
#include "platform/Workspace.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/thread/TeamSpeech.h"
#include "teamchat/thread/ThreadParts.h"

namespace TeamMessageMenu {

QString text(const Run& run, bool mine)
{
    if (mine) return ThreadParts::splitQuote(run.question).rest;
    return run.result().value_or(QString()).trimmed();
}

TeamMenu make(const Run& run, bool mine, bool report, const QString& from, const ChatID& chat, AgentStore& store,
              TeamChatState& state)
{
    const QString body = text(run, mine);
    const bool working = run.status == QLatin1String("working");
    TeamMenu menu;

    if (mine || run.status == QLatin1String("done")) {
        TeamMenuItem row;
        row.kind = TeamMenuItem::Kind::reactions;
        row.current = TeamReactions::get(run, mine, state.look().reactTick());
        row.pick = [run, mine, report, &store, &state](const QString& emoji) {
            TeamReactions::toggle(emoji, run, mine, report, store, state);
        };
        menu << row << TeamMenuItem::separator();
    }

    if (!body.isEmpty()) {
        menu << TeamMenuItem::action(QStringLiteral("Reply…"), QStringLiteral("arrowshape.turn.up.left"),
                                     [&state, chat, from, body] { state.setQuote(chat, TeamQuote{from, body, false}); });
        menu << TeamMenuItem::action(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"),
                                     [body] { Clipboard::shared().setText(body); });
        if (!mine) {
            if (TeamSpeech::shared().speakingID() == run.id)
                menu << TeamMenuItem::action(QStringLiteral("Stop Reading"), QStringLiteral("stop.fill"),
                                             [] { TeamSpeech::shared().stop(); });
            else
                menu << TeamMenuItem::action(QStringLiteral("Read Aloud"), QStringLiteral("speaker.wave.2"),
                                             [body, id = run.id] { TeamSpeech::shared().speak(body, id); });
        }
        TeamMenuItem forward;
        forward.kind = TeamMenuItem::Kind::submenu;
        forward.title = QStringLiteral("Forward");
        forward.symbol = QStringLiteral("arrowshape.turn.up.right");
        for (const TeamChatSummary& row : Summaries::summaries(store, state)) {
            if (row.id == chat) continue;
            forward.submenu << TeamMenuItem::action(row.title, {}, [&state, to = row.id, from, body] {
                state.setQuote(to, TeamQuote{from, body, true});
                state.open(to);
            });
        }
        menu << forward;
    }

    menu << TeamMenuItem::separator();
    menu << TeamMenuItem::action(QStringLiteral("Show Files in File Manager"), QStringLiteral("folder"),
                                 [dir = run.dir()] { Workspace::shared().reveal(dir); });
    TeamMenuItem remove = TeamMenuItem::action(QStringLiteral("Delete…"), QStringLiteral("trash"),
                                               [run, report, &store] { deleteMessage(run, report, store); });
    if (working) {
        remove.enabled = false;
        remove.run = nullptr;
    }
    menu << remove;
    return menu;
}

void deleteMessage(const Run& run, bool report, AgentStore& store)
{
    Alerts::Alert alert;
    alert.buttons = {QStringLiteral("Move to Trash"), QStringLiteral("Cancel")};
    if (report) {
        alert.message = QStringLiteral("Delete this report?");
        alert.informative = QStringLiteral("It moves to the Trash; the file manager can put it back.");
    } else {
        alert.message = QStringLiteral("Delete this message and its reply?");
        alert.informative = QStringLiteral("Your message and the reply to it are one run, so they go together. "
                                           "They move to the Trash; the file manager can put them back.");
    }
    if (Alerts::shared().show(alert) != 0) return;
    store.operations().deleteConversation(Conversation{run.id, {run}});
}

QStringList printed(const TeamMenu& menu)
{
    QStringList out;
    for (const TeamMenuItem& item : menu) {
        switch (item.kind) {
        case TeamMenuItem::Kind::reactions: out << QStringLiteral("[reactions]"); continue;
        case TeamMenuItem::Kind::separator: out << QStringLiteral("|"); continue;
        case TeamMenuItem::Kind::submenu:
        case TeamMenuItem::Kind::action: break;
        }
        QString line = item.title;
        if (item.kind == TeamMenuItem::Kind::submenu)
            line += QStringLiteral(" ▸(") + QString::number(item.submenu.size()) + QLatin1Char(')');
        if (!item.enabled) line += QStringLiteral(" (off)");
        out << line;
    }
    return out;
}

}  // namespace TeamMessageMenu
