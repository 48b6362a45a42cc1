#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// An engine process started ahead of time with `warm <agent>`, so that one
// request can start its run without waiting for the engine to load. A process
// prints "ready", takes exactly one request as one JSON line on its standard
// input, prints "<run id or folder> working" once the run has started, and
// ends at the end of its input. When no ready process is there, a request
// starts cold through the engine launcher. Main thread only.
class WarmAgent : public QObject {
    Q_OBJECT
public:
    using Started = std::function<void(const std::optional<QString>& runId)>;
    // Where the engine is; nothing when no engine root is configured.
    using Root = std::function<std::optional<QString>()>;
    // Starts `<root>/bin/vesk args` the ordinary way and reports the run id.
    using Cold = std::function<void(const QStringList& args, Started started)>;

    // The prompt rewriter's ("enhance") and the screen guide's ("guide"), made on first use.
    static WarmAgent& enhance();
    static WarmAgent& guide();

    // The engine root from Vesk::root(); cold requests through the shared store's launcher.
    explicit WarmAgent(QString agent, QObject* parent = nullptr);
    WarmAgent(QString agent, Root root, Cold cold, QObject* parent = nullptr);
    // Closes the input of its process, which then ends by itself; a request in
    // flight is still answered when that process ends.
    ~WarmAgent() override;

    QString agent() const { return m_agent; }
    // A process is held and has not ended.
    bool hasProcess() const;
    // That process has printed "ready" and has taken no request yet.
    bool isReady() const;
    bool isUsed() const;
    // A process of this agent, the current one or an earlier one, has not ended yet.
    bool anyRunning() const { return m_running > 0; }

    // Keeps the current process when it runs, is unused and was started for
    // this session (a process still starting counts); else starts a new one.
    void prepare(const std::optional<QString>& resume);
    // Hands the request to the ready, unused process of the same session and
    // answers true; false, with nothing changed, when there is none. `started`
    // gets the run id from the "working" line, or nothing when the process
    // ends first; the request's temporary files are deleted just before.
    bool run(const QString& text, const std::optional<QByteArray>& png, const std::optional<QString>& context,
             const std::optional<QString>& resume, Started started);
    // Warm when possible, else cold: `follow` names an earlier run of this agent
    // whose conversation the request continues (its session for the warm path,
    // the run itself for the cold one). `started` is always called later,
    // through the main queue, never inside this call.
    static void start(WarmAgent& warm, const QString& text, const std::optional<QByteArray>& png,
                      const std::optional<QString>& context, const std::optional<QString>& follow, Started started);
    // Closes the current process's input and forgets it; no signal is sent.
    void stop();

Q_SIGNALS:
    // One of this agent's processes, the current one or an earlier one, has ended.
    void processEnded();

private:
    struct Process;
    static void take(Process& process, const QString& text);
    static void deliver(Process& process, const std::optional<QString>& runId);
    void ended(const std::shared_ptr<Process>& process);

    QString m_agent;
    Root m_root;
    Cold m_cold;
    std::shared_ptr<Process> m_current;
    int m_running = 0;
};
