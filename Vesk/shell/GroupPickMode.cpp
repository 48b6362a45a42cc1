/*
 * Loads people and agents, then prints a heading for each chat with several members and, under it,
 * one line per test message with the names GroupPick::pick() chose.
 */
#include "shell/GroupPickMode.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/sending/GroupPick.h"

namespace {

QString namesOf(const QList<TeamContact>& contacts)
{
    QStringList names;
    for (const TeamContact& c : contacts) names << c.name;
    return names.join(QStringLiteral(", "));
}

void print(FILE* out, const QString& line)
{
    std::fprintf(out, "%s\n", line.toUtf8().constData());
}

}  // namespace

int GroupPickMode::run(const QStringList& messages, FILE* out)
{
    // People first: loading them makes their agent folders, which the store's
    // reading must already see.
    People::shared().load();
    AgentStore& store = AgentStore::shared();
    store.refresh();
    for (const DirectChat& chat : DirectChats::directChats(store)) {
        // With one member or none there is nobody to choose between.
        if (chat.members.size() <= 1) continue;
        print(out, chat.title() + QStringLiteral(" [") + namesOf(chat.members) + QLatin1Char(']'));
        // Members Ann and Bob with the message hi may give the line "hi" → Ann; an empty pick
        // leaves nothing after the arrow.
        for (const QString& message : messages)
            print(out, QStringLiteral("  \"") + message + QStringLiteral("\" → ") +
                           namesOf(GroupPick::pick(message, chat, store)));
    }
    std::fflush(out);
    return 0;
}
