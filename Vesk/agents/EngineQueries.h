#pragma once
#include "agents/EngineLauncher.h"
#include "agents/Plugin.h"
#include "agents/Run.h"
#include "base/Proc.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>



// Requests whose answer is the engine's standard output itself: a meeting
// decision (text), a mission draft (a JSON object) and the skill packs (a JSON
// array). Each starts its own child of `<root>/bin/vesk` with PATH set, and
// gives up after a generous time limit: a time-out counts as a failure.
class EngineQueries : public QObject {
    Q_OBJECT
public:
    // `status` is the engine's exit status, -1 when it did not start, was killed or timed out.
    using Decided = std::function<void(const QString& text, int status)>;
    using Drafted = std::function<void(const std::optional<QJsonObject>& reply)>;

    EngineQueries(QString root, EngineLauncher::WithClaude withClaude, QObject* parent = nullptr);

    // `done` gets the decision when the engine exits with status 0, else its
    // standard error; when it cannot start or times out, a line saying so. Its
    // status tells a failure from a decision that matched nothing.
    void decide(const QString& text, const Run& board, Decided done);
    // `done` gets the JSON object the engine printed, or nothing (no start, a
    // time-out, or output that is no JSON object).
    void draftMission(const QString& goal, Drafted done);
    // Kills the children of the drafts in flight (their `done` gets nothing); a
    // draft still waiting for the claude lookup is not started.
    void stopDrafts();
    // Replaces `plugins` with the engine's list; an undecodable list gives an
    // empty one; no start or a time-out keeps the list as it is. `loaded` is
    // called when the child is done with, whatever came of it.
    void loadPlugins(std::function<void()> loaded = {});

    const QList<Plugin>& plugins() const { return m_plugins; }
    void setPlugins(const QList<Plugin>& plugins);  // emits only on a change

    // Time limits, in milliseconds. Drafting runs a model, so it gets the longest.
    static constexpr int decideLimitMs = 10 * 60 * 1000;
    static constexpr int draftLimitMs = 10 * 60 * 1000;
    static constexpr int pluginsLimitMs = 2 * 60 * 1000;
    // Tests shorten them.
    void setLimitsForTesting(int ms) { m_limitForTesting = ms; }

Q_SIGNALS:
    void pluginsChanged();

private:
    int limit(int ms) const { return m_limitForTesting > 0 ? m_limitForTesting : ms; }

    QString m_root;
    EngineLauncher::WithClaude m_withClaude;
    QList<Plugin> m_plugins;
    int m_limitForTesting = 0;
    QList<QPointer<Proc>> m_drafts;
    int m_draftsStopped = 0;  // how many times stopDrafts() ran
};
