/*
 * Holds the list of agents with their tool switches and keeps it in step with the engine, which it
 * reaches by running the `vesk` command. Loading replaces the list with the engine's reply.
 * Switching a tool changes the list first and runs the command afterwards, then puts the old value
 * back if the command fails. Both paths share one process helper, and results come back through
 * callbacks.
 */
#include "hub/ToolboxModel.h"

#include "agents/EngineRead.h"
#include "agents/Vesk.h"
#include "app/Mirel.h"
#include "base/Log.h"
#include "base/Proc.h"

#include <QPointer>

namespace {
// The engine answers at once; a run that hangs must not hold a switch for ever.
constexpr int engineLimitMs = 60 * 1000;
}  // namespace

void ToolboxModel::resetAssistantSessions()
{
    // Push-to-talk, Telegram and phone calls each drop their session on it.
    Q_EMIT Mirel::Notifier::shared().toolsChanged();
}

ToolboxModel::ToolboxModel(QObject* parent, Reset reset) : QObject(parent), m_reset(std::move(reset)) {}

// Emits only on a real change, so repeated calls with the same value stay silent.
void ToolboxModel::setLoading(bool on)
{
    if (m_loading == on) return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

// Without a root, `done` runs before this method returns, with a default Outcome. Callers must
// therefore have their own state ready before calling.
void ToolboxModel::vesk(const QStringList& args, std::function<void(const Outcome&)> done)
{
    const std::optional<QString> root = Vesk::root();
    if (!root) {
        done({});
        return;
    }
    ProcOptions options;
    options.env.insert(QStringLiteral("PATH"), Vesk::path());
    options.rawOut = true;
    options.dropErr = true;
    options.timeoutMs = engineLimitMs;
    // The model can be destroyed while the process runs. The callbacks passed as `done` use a bare
    // `this`, so they may run only while this pointer still holds.
    QPointer<ToolboxModel> self(this);
    Proc::start(*root + QStringLiteral("/bin/vesk"), args, options, [self, args, done](const ProcResult& r) {
        if (r.over) Log::line(QStringLiteral("vesk ") + args.value(0) + QStringLiteral(": ") + r.error);
        if (!self) return;
        // A run that timed out or went over counts as not started, which leaves callers a single
        // flag to test.
        done({r.started && !r.timedOut && !r.over, r.exitCode, r.outBytes});
    });
}

void ToolboxModel::load()
{
    setLoading(true);
    vesk({QStringLiteral("toolbox")}, [this](const Outcome& outcome) {
        // The previous list stays in place when the engine couldn't be run.
        if (!outcome.started) {
            m_failed = true;
            setLoading(false);
            return;
        }
        m_failed = false;
        if (outcome.exit == 0) EngineRead::checkJson({QStringLiteral("toolbox")}, outcome.out);
        // Output that doesn't decode turns into an empty list and leaves m_failed false.
        const QList<ToolboxAgent> list = ToolboxAgent::shown(ToolboxAgent::decodeReply(outcome.out).value_or(QList<ToolboxAgent>()));
        const bool change = list != m_agents;
        m_agents = list;
        if (change) Q_EMIT agentsChanged();
        // Loading ends last, so whoever listens for it finds the new list already in place.
        setLoading(false);
    });
}

// Finds the switch by name and id each time, because a load may have replaced the list since. A
// switch that is gone or already has the value causes no signal.
void ToolboxModel::setTool(const QString& agent, const QString& tool, bool on)
{
    for (ToolboxAgent& a : m_agents) {
        if (a.name != agent) continue;
        for (ToolboxTool& t : a.tools) {
            if (t.id != tool) continue;
            if (t.on == on) return;
            t.on = on;
            Q_EMIT agentsChanged();
            return;
        }
        return;
    }
}

void ToolboxModel::set(const ToolboxAgent& agent, const ToolboxTool& tool, bool on)
{
    // The agent is matched by its whole value, tools included, so a copy taken before a switch
    // changed isn't found and the call does nothing. The tool is matched by id alone.
    const auto listed = std::find(m_agents.begin(), m_agents.end(), agent);
    if (listed == m_agents.end()) return;
    const auto known = std::find_if(listed->tools.begin(), listed->tools.end(),
                                    [&](const ToolboxTool& t) { return t.id == tool.id; });
    if (known == listed->tools.end()) return;
    // Read before the write below, as it is what a failed command restores.
    const bool was = known->on;
    known->on = on;
    Q_EMIT agentsChanged();

    const QString word = on ? QStringLiteral("on") : QStringLiteral("off");
    const QString line = QStringLiteral("toolbox: ") + agent.name + QLatin1Char(' ') + tool.id + QLatin1Char(' ') + word;
    vesk({QStringLiteral("toolbox"), QStringLiteral("set"), agent.name, tool.id, word},
         [this, name = agent.name, id = tool.id, was, line](const Outcome& outcome) {
             if (!outcome.started || outcome.exit != 0) {
                 // The engine kept its old setting: show that one again.
                 setTool(name, id, was);
                 Log::line(line + QStringLiteral(" failed (exit ") + QString::number(outcome.exit) + QLatin1Char(')'));
                 Q_EMIT switched(name, id, false);
                 return;
             }
             // Runs only once the engine has accepted the change, and only for the assistant's own
             // tools.
             if (name == QLatin1String("chat") && m_reset) m_reset();
             Log::line(line);
             Q_EMIT switched(name, id, true);
         });
}
