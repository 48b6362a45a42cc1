#pragma once
#include "agents/Agent.h"
#include "agents/FileStamp.h"
#include "agents/Mission.h"
#include "agents/Run.h"
#include "agents/RunTable.h"
#include "app/Mentions.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamChatSummary.h"
#include "teamchat/TeamLine.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class AgentStore;

// What team chat derives once and keeps: each chat's thread, the chat list, the
// senders' faces of group chats, each chat's names to highlight and what finished
// runs' folders say beyond the store's records. Every entry carries what it was
// derived from, so a stale one is rebuilt, never served. Main thread only (the
// runs' notes are read on a worker and handed over here).
class TeamChatCaches {
public:
    TeamChatCaches();
    ~TeamChatCaches();
    TeamChatCaches(const TeamChatCaches&) = delete;
    TeamChatCaches& operator=(const TeamChatCaches&) = delete;
    // The process's one, which every part of team chat reads through.
    static TeamChatCaches& shared();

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

    // What a run's folder says that its record does not: whose report it is (the
    // `satellite` file) and its reply on one line, for the chat list. A finished
    // run's `satellite` no longer changes: read once per run (a working run's at
    // every call); the preview once per stamp of the result. Most reports have no
    // `satellite`: one the read-ahead found without keeps no note, the agent's
    // runs as read ahead say it was read.
    struct RunNote {
        QString status;  // the record's, when read
        std::optional<std::optional<QString>> satellite;
        // Kept with the stamp of the result it was made from: a result may be written again.
        std::optional<std::pair<FileStamp, QString>> preview;
    };
    std::optional<QString> satellite(const Run& run);
    // ChatFiles::plain of the run's result; empty without one.
    QString preview(const Run& run);

    // Reads, on a worker, the notes the chat list and the missions' threads will ask
    // of finished runs not yet known: every report's `satellite` file and the newest
    // replies' previews. Only agents whose runs changed since are looked at.
    void warm(const AgentStore& store);
    bool warming() const;
    // A read-ahead asked for while held waits for the release: a window coming on the
    // screen wants both cores until its first frame.
    void holdWarm() { m_held = true; }
    void releaseWarm();
    // The run's note, when one was made.
    const RunNote* note(const Run& run) const;

    // Forgets everything, so the next call builds afresh.
    void clear();

private:
    struct Read;
    using Notes = QList<std::pair<Run, RunNote>>;
    // What a read-ahead hands back: the notes worth keeping and the runs it looked at.
    struct Found {
        Notes notes;
        QList<QList<Run>> read;
    };
    void take(const Found& found);
    RunNote& noteOf(const Run& run) { return m_notes[run.folderBase()][run.id]; }
    // Whether the read-ahead read this run's `satellite` as it is now and found none.
    bool readWithout(const Run& run) const;

    // By the run's folder base, then its id: strings the runs share, so tens of
    // thousands of notes make no string of their own.
    QHash<QString, QHash<QString, RunNote>> m_notes;
    QHash<QString, QList<Run>> m_warmed;  // each agent's runs as last warmed
    // The runs whose reports the read-ahead has read, by folder base: the store's own
    // lists, so they cost nothing while the store holds them.
    QHash<QString, QList<Run>> m_read;
    std::unique_ptr<QFutureWatcher<Found>> m_watcher;
    bool m_warming = false;  // until the worker's notes are taken
    bool m_held = false;
    QPointer<const AgentStore> m_heldFor;  // the store of a read-ahead asked for while held
};
