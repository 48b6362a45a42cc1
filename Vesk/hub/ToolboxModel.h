#pragma once
#include "hub/ToolboxAgent.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

// The tools each agent may use, as the engine's `toolbox` subcommand reports
// them, and the switches that change them one tool at a time. Lives on the
// main thread; every engine run completes on its own.
class ToolboxModel : public QObject {
    Q_OBJECT
public:
    // What a switch of the assistant's tools resets once the engine has taken
    // it: the live sessions of Telegram, phone calls and push-to-talk.
    using Reset = std::function<void()>;
    static void resetAssistantSessions();

    explicit ToolboxModel(QObject* parent = nullptr, Reset reset = &ToolboxModel::resetAssistantSessions);

    const QList<ToolboxAgent>& agents() const { return m_agents; }
    bool loading() const { return m_loading; }
    // The last load could not run the engine (no engine root, or it would not start).
    bool failed() const { return m_failed; }

    // Asks the engine for the list; the previous list stays until the answer.
    void load();
    // Switches one tool at once in the list and in the engine. An agent that no
    // longer equals the listed one, or a tool it lacks, changes nothing. When
    // the engine's run fails, the switch goes back to where it was.
    void set(const ToolboxAgent& agent, const ToolboxTool& tool, bool on);

Q_SIGNALS:
    void agentsChanged();
    void loadingChanged();
    // A switch's engine run has ended: taken, or failed and put back.
    void switched(const QString& agent, const QString& tool, bool ok);

private:
    struct Outcome {
        bool started = false;
        int exit = -1;
        QByteArray out;
    };
    void vesk(const QStringList& args, std::function<void(const Outcome&)> done);
    void setLoading(bool on);
    void setTool(const QString& agent, const QString& tool, bool on);

    QList<ToolboxAgent> m_agents;
    bool m_loading = false;
    bool m_failed = false;
    Reset m_reset;
};
