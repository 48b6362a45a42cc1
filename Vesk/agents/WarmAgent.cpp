#include "agents/WarmAgent.h"

#include "base/Owner.h"

#include "agents/AgentStore.h"
#include "agents/EngineContract.h"
#include "agents/RunState.h"
#include "agents/Vesk.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Proc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

// One warm process with what belongs to it: its output not yet ended by a line
// feed, and the request written to it. Its callback is answered by this
// process alone: with the run id of its "working" line, or with nothing when
// it ends, even after it has been replaced or its agent is gone.
struct WarmAgent::Process {
    QString agent;
    std::optional<QString> resume;
    QPointer<Proc> proc;
    bool running = true;
    bool ready = false;
    bool used = false;
    QString buffer;
    Started started;
    QStringList files;  // the request's temporary files
};

namespace {

// "<temporary folder>/vesk-<purpose>-<UUID>.<extension>", written privately;
// nothing when the write fails.
std::optional<QString> handOver(const QString& purpose, const QString& extension, const QByteArray& bytes)
{
    const QString path = QDir::tempPath() + QStringLiteral("/vesk-") + purpose + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + extension;
    if (!Files::writeAtomic(path, bytes, Files::Private)) return std::nullopt;
    return path;
}

}  // namespace

// One type per warm agent, so the owner keeps each apart.
struct EnhanceAgent final : WarmAgent {
    EnhanceAgent() : WarmAgent(QStringLiteral("enhance")) {}
};
struct GuideAgent final : WarmAgent {
    GuideAgent() : WarmAgent(QStringLiteral("guide")) {}
};

WarmAgent& WarmAgent::enhance()
{
    return Owner::current().get<EnhanceAgent>([] { return new EnhanceAgent; });
}

WarmAgent& WarmAgent::guide()
{
    return Owner::current().get<GuideAgent>([] { return new GuideAgent; });
}

WarmAgent::WarmAgent(QString agent, QObject* parent)
    : WarmAgent(std::move(agent), [] { return Vesk::root(); },
                [](const QStringList& args, Started started) { AgentStore::shared().launcher().vesk(args, std::move(started)); }, parent)
{
}

WarmAgent::WarmAgent(QString agent, Root root, Cold cold, QObject* parent)
    : QObject(parent), m_agent(std::move(agent)), m_root(std::move(root)), m_cold(std::move(cold))
{
}

WarmAgent::~WarmAgent()
{
    stop();
}

bool WarmAgent::hasProcess() const
{
    return m_current && m_current->running && m_current->proc;
}

bool WarmAgent::isReady() const
{
    return hasProcess() && m_current->ready && !m_current->used;
}

bool WarmAgent::isUsed() const
{
    return m_current && m_current->used;
}

void WarmAgent::prepare(const std::optional<QString>& resume)
{
    if (hasProcess() && !m_current->used && m_current->resume == resume) return;
    stop();
    const auto root = m_root ? m_root() : std::nullopt;
    if (!root) return;

    auto process = std::make_shared<Process>();
    process->agent = m_agent;
    process->resume = resume;
    ProcOptions options;
    options.env = EngineContract::environment(std::nullopt);  // PATH only: no VESK_CLAUDE here
    options.keepInputOpen = true;
    // Proc decodes with one decoder for the life of the process, so a character
    // split across two reads arrives whole.
    options.onOutText = [process](const QString& text) { take(*process, text); };
    QPointer<WarmAgent> self = this;
    Proc* proc = Proc::start(EngineContract::executable(*root), EngineContract::warm(m_agent).resume(resume), options,
                             [self, process](const ProcResult&) {
                                 process->running = false;
                                 if (self) self->ended(process);
                                 else deliver(*process, std::nullopt);
                             });
    // A launch failure is silent: requests go cold.
    if (!proc || !process->running) return;
    process->proc = proc;
    m_current = process;
    ++m_running;
}

void WarmAgent::take(Process& process, const QString& text)
{
    process.buffer += text;
    qsizetype feed;
    while ((feed = process.buffer.indexOf(QLatin1Char('\n'))) >= 0) {
        // Only the line feed goes: "ready" followed by a carriage return is not "ready".
        const QString line = process.buffer.left(feed);
        process.buffer.remove(0, feed + 1);
        if (line == QLatin1String("ready")) {
            process.ready = true;
            Log::line(QStringLiteral("warm ") + process.agent + QStringLiteral(": ready")
                      + (process.resume ? QStringLiteral(" (resuming)") : QString()));
        } else if (line.endsWith(QLatin1String(" working")) && process.started) {
            // A bare run id or a run folder path: the last "/" piece of the first word.
            deliver(process, EngineContract::runId(line));
        }
    }
}

void WarmAgent::deliver(Process& process, const std::optional<QString>& runId)
{
    const Started started = std::exchange(process.started, {});
    for (const QString& file : std::exchange(process.files, {})) QFile::remove(file);
    if (started) started(runId);
}

void WarmAgent::ended(const std::shared_ptr<Process>& process)
{
    if (process->proc) --m_running;  // it was counted when it started
    if (m_current == process) m_current.reset();
    deliver(*process, std::nullopt);
    Q_EMIT processEnded();
}

bool WarmAgent::run(const QString& text, const std::optional<QByteArray>& png, const std::optional<QString>& context,
                    const std::optional<QString>& resume, Started started)
{
    if (!isReady() || m_current->resume != resume) return false;
    const std::shared_ptr<Process> process = m_current;

    QJsonObject request{{QStringLiteral("text"), text}};
    QStringList files;
    if (png) {
        if (const auto path = handOver(QStringLiteral("warm"), QStringLiteral("png"), *png)) {
            request.insert(QStringLiteral("image"), *path);
            files << *path;
        }
    }
    if (context) {
        if (const auto path = handOver(QStringLiteral("warm"), QStringLiteral("md"), context->toUtf8())) {
            request.insert(QStringLiteral("context"), *path);
            files << *path;
        }
    }
    process->used = true;
    // An unused process has no request, so no earlier callback is waiting here.
    process->started = std::move(started);
    process->files = files;
    // A process that ended just now drops the line; its end answers the callback.
    process->proc->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    Log::line(QStringLiteral("warm ") + m_agent + QStringLiteral(": run started on the ready claude"));
    return true;
}

void WarmAgent::start(WarmAgent& warm, const QString& text, const std::optional<QByteArray>& png,
                      const std::optional<QString>& context, const std::optional<QString>& follow, Started started)
{
    std::optional<QString> session;
    if (follow)
        if (const auto earlier = RunState::read(warm.agent(), *follow))
            if (earlier->session && !earlier->session->isEmpty()) session = earlier->session;

    QElapsedTimer t0;
    t0.start();
    const QString agent = warm.agent();
    Started wrapper = [agent, t0, started](const std::optional<QString>& runId) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [agent, t0, started, runId] {
                Log::line(agent + QStringLiteral(": run started in ") + QString::number(t0.elapsed()) + QStringLiteral("ms"));
                if (started) started(runId);
            },
            Qt::QueuedConnection);
    };
    if (warm.run(text, png, context, session, wrapper)) return;

    if (!warm.m_cold) {
        wrapper(std::nullopt);
        return;
    }
    EngineArgs args = follow ? EngineContract::follow(*follow, text) : EngineContract::run(agent, text);
    if (png) args.image(handOver(QStringLiteral("shot"), QStringLiteral("png"), *png));
    if (context) args.context(handOver(QStringLiteral("context"), QStringLiteral("md"), context->toUtf8()));
    // The launcher deletes both files when the engine has ended.
    warm.m_cold(args, wrapper);
}

void WarmAgent::stop()
{
    if (!m_current) return;
    if (m_current->proc) m_current->proc->closeInput();
    m_current.reset();
}
