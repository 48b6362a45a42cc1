#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/Run.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>


// The one store of agents, missions and runs read from the data folder, and the
// one gate to the engine. Lives on the main thread.
class AgentStore : public QObject {
    Q_OBJECT
public:
    // Agent folder name → that agent's runs, newest first.
    using RunTable = QMap<QString, QList<Run>>;

    // What a mission has been worth so far.
    struct Worth {
        qint64 reports = 0;    // finished lead reports
        qint64 read = 0;       // of those, seen
        qint64 useful = 0;     // of those, rated "useful"
        qint64 notUseful = 0;  // of those, rated "not"
        double cost = 0;       // US dollars over all report runs
        qint64 tokens = 0;     // over all report runs
        bool operator==(const Worth&) const = default;
    };

    // An absence of a mission agent; no `until` means no end date.
    struct Away {
        std::optional<QDateTime> until;
        bool operator==(const Away&) const = default;
    };

    // Where `claude` is looked for: files first, then the first shell of
    // `shells` that exists, asked through a login shell.
    struct ClaudeSearch {
        QStringList candidates;
        QStringList shells;
        int timeoutMs = 15000;
        static ClaudeSearch standard();
    };

    // The process-wide store: the edition's data folder and the configured engine
    // root (the current folder when none is configured).
    static AgentStore& shared();
    AgentStore(const QString& dataFolder, const QString& engineRoot, QObject* parent = nullptr);

    QString dataFolder() const { return m_data; }
    QString home() const;                      // <data folder>/agents
    QString root() const { return m_root; }    // the engine root, fixed at creation

    // --- runs --------------------------------------------------------------------
    const RunTable& runs() const { return m_runs; }
    void setRuns(const RunTable& runs);  // emits runsChanged only on a real change

    // An agent's runs folder as runs, newest first. Finished runs are read once
    // and then served from the cache.
    QList<Run> loadRuns(const QString& runsFolder);
    // One run folder, or nothing when it holds no readable input.md.
    static std::optional<Run> readRun(const QString& id, const QString& dir);
    // Whether `pid` is a live process that may be doing a run.
    static bool running(qint64 pid);
    // Whether a run may be served from the cache: its status is a word other than "working".
    static bool finished(const Run& run);
    // Makes the next load read this run folder again (after writing a marker into it).
    void dropCachedRun(const QString& runDir);

    // The agent's report runs (kind "pull", "report" or "check"), newest first.
    QList<Run> pulls(const Agent& agent) const;
    // The agent's latest finished report, the lead's when the mission has members.
    std::optional<Run> latest(const Agent& agent) const;

    // --- the claude program --------------------------------------------------------
    using ClaudeAnswer = std::function<void(const std::optional<QString>& path)>;
    // Where `claude` is, once looked up; nothing before that and when not found.
    std::optional<QString> claudePath() const { return m_claudePath; }
    bool claudeLookedUp() const { return m_claudeState == ClaudeState::known; }
    // Starts the one lookup of the store's life, off the main thread; later calls do nothing.
    void lookUpClaude();
    // Calls `then` on the main thread with the lookup's answer: at once when it is
    // known, else when the lookup (started if need be) ends.
    void withClaude(ClaudeAnswer then);
    // Used before the first lookup (tests).
    void setClaudeSearch(const ClaudeSearch& search) { m_claudeSearch = search; }
    // One search; `done` is called on the main thread unless `context` is gone by then.
    static void findClaude(const ClaudeSearch& search, QObject* context, ClaudeAnswer done);

    // --- role settings ("agents", "chat", …) -------------------------------------
    static std::optional<QString> model(const QString& role);
    static std::optional<QString> effort(const QString& role);
    static QStringList modelArgs(const QString& role);  // ["--model", <model>] or nothing
    // The model (effort) written in the agent's mission: its own with no member,
    // else that of the first member of that name.
    static std::optional<QString> model(const Agent& agent, const std::optional<QString>& member = std::nullopt);
    static std::optional<QString> effort(const Agent& agent, const std::optional<QString>& member = std::nullopt);

    // --- stop state --------------------------------------------------------------
    static std::optional<Away> away(const Agent& agent);
    static QString vacationLabel(const Away& away);
    Worth worth(const Agent& agent) const;
    // Why a mission is stopped, or empty text when it is not.
    QString pausedReason(const Agent& agent) const;

    // Today at the time of day of a "dailyAt" value ("HH:mm").
    static std::optional<QDateTime> today(const QString& at);

Q_SIGNALS:
    void runsChanged();
    void claudeKnown();

private:
    enum class ClaudeState { unknown, looking, known };

    QString m_data;
    QString m_root;
    RunTable m_runs;
    // Finished runs already read: runs folder → entry name → run. Rebuilt with
    // each load, so folders that are gone leave nothing behind.
    QHash<QString, QHash<QString, Run>> m_runCache;
    ClaudeState m_claudeState = ClaudeState::unknown;
    std::optional<QString> m_claudePath;
    QList<ClaudeAnswer> m_claudeWaiting;
    ClaudeSearch m_claudeSearch = ClaudeSearch::standard();
};
