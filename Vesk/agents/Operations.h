#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/Mission.h"
#include "agents/Run.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class EngineLauncher;
class RunIndex;

// The store's operations that change agent and run folders: saving a mission,
// the seen, rating, archive and stop markers, deleting a conversation and a
// mission's model and effort. Each works on disk at once, on the main thread,
// then has the store refresh; failures go to the log only.
class Operations : public QObject {
    Q_OBJECT
public:
    // Moves a file or folder to the desktop's trash; false when it could not.
    using SendToTrash = std::function<bool(const QString& path)>;
    static bool toSystemTrash(const QString& path);

    // What the store lends: each may be empty, and is then skipped.
    struct Hooks {
        std::function<void()> refresh;
        // The folder name a new mission's title gives.
        std::function<QString(const QString& title)> slug;
        // The agent of that folder name among the listed agents, after a refresh.
        std::function<std::optional<Agent>(const QString& name)> listed;
        // Runs a mission now.
        std::function<void(const Agent& agent)> pull;
    };

    // `home` is the data folder's agents folder; the engine root's agents folder
    // is looked at only so that a new mission does not take a built-in's name.
    Operations(QString home, QString engineRoot, EngineLauncher& launcher, RunIndex& runs, Hooks hooks,
               SendToTrash sendToTrash = toSystemTrash, QObject* parent = nullptr);

    // Writes <home>/<name>/mission.json (a new mission gets the first free name
    // its title gives), clears the stop marker unless `keepState`, has the engine
    // prepare the folder and then refreshes and, when `pullNow`, pulls the
    // mission if it is listed. A mission.json that is there but cannot be read
    // is never overwritten. Answers the folder name it wrote, none when nothing was written.
    std::optional<QString> save(const Mission& mission, const std::optional<QString>& name = std::nullopt, bool pullNow = false,
              bool keepState = false);
    // Marks the finished, unseen runs seen.
    void markSeen(const QList<Run>& runs);
    // "useful" or "not"; announced as rated, as no field of a run holds it.
    void rate(const Run& run, const QString& rating);
    // The `archived` marker: the mission as a whole is archived.
    void archive(const Agent& agent);
    void unarchive(const Agent& agent);
    // The stop marker "archived" of an archived chat: set only where there is no
    // marker, lifted only when it is exactly that.
    void setArchived(const Agent& agent, bool archived);
    // Resumes (any stop marker removed) or pauses; announced as statusChanged.
    void setActive(const Agent& agent, bool active);
    // Sends the conversation's finished turns to the system Trash; working ones stay.
    void deleteConversation(const Conversation& conversation);
    // The model or effort of the mission, or of its first member of that name;
    // empty text removes it. The mission is saved as it stands: not pulled, not resumed.
    void setModel(const Agent& agent, const std::optional<QString>& member, const QString& model);
    void setEffort(const Agent& agent, const std::optional<QString>& member, const QString& effort);
    // Both at once, in one save: a choice that is absent, or equal to what is
    // stored (absent stored counts as empty), is left alone; when neither
    // differs nothing is written. Answers whether the mission was saved.
    bool setChoices(const Agent& agent, const std::optional<QString>& member, const std::optional<QString>& model,
                    const std::optional<QString>& effort);

    // The trimmed text of the agent's memory.md.
    static std::optional<QString> memory(const Agent& agent);

    // `name`, or the first of name-2, name-3… that no agent folder, built-in
    // agent or mission in Recently Deleted uses.
    QString freeName(const QString& name) const;

Q_SIGNALS:
    // After the refresh: the run in this folder has just been rated.
    void rated(const QString& runDir);
    // After the refresh: the agent's `done` marker was written or removed.
    void statusChanged(const QString& agent);

private:
    using Field = std::optional<QString> Mission::*;
    using MemberField = std::optional<QString> Mission::Satellite::*;
    void setSetting(const Agent& agent, const std::optional<QString>& member, const QString& text, Field own,
                    MemberField members);
    bool taken(const QString& name) const;
    void refresh() const;

    QString m_home;
    QString m_builtIn;
    EngineLauncher& m_launcher;
    RunIndex& m_runs;
    Hooks m_hooks;
    SendToTrash m_sendToTrash;
};
