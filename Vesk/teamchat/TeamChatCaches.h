#pragma once
#include "agents/Agent.h"
#include "agents/Mission.h"
#include "agents/Run.h"
#include "agents/RunTable.h"
#include "app/Mentions.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamChatSummary.h"
#include "teamchat/TeamLine.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// What team chat derives once and keeps: each chat's thread, the chat list, the
// senders' faces of group chats and each chat's names to highlight. Every entry
// carries what it was derived from, so a stale one is rebuilt, never served.
// Main thread only; reached through TeamChatModel::caches().
class TeamChatCaches {
public:
    struct ThreadKey {
        QList<Run> runs;
        std::optional<Mission> mission;
        QString mirel;
        bool operator==(const ThreadKey&) const = default;
    };
    struct Thread {
        ThreadKey key;
        QList<TeamLine> lines;
    };
    struct ListKey {
        RunTable runs;
        QList<Agent> missions;
        QList<Agent> archived;
        QList<std::optional<QString>> away;  // each mission's `done` marker
        QString mirel;
        QStringList pins;
        QSet<QString> muted;
        QSet<QString> hidden;
        bool operator==(const ListKey&) const = default;
    };
    struct List {
        ListKey key;
        QList<TeamChatSummary> rows;
    };

    QHash<ChatID, Thread> threads;
    std::optional<List> list;
    // Sender name → avatar, filled while group threads are built; read by the bubbles.
    QHash<QString, TeamAvatar> faces;
    // Kept for a chat's life in the window: asked at every redraw of every bubble.
    QHash<ChatID, Mentions::Names> mentions;

    // Forgets everything, so the next call builds afresh.
    void clear();
};
