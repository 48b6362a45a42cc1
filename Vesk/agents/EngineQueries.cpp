/*
 * Puts three requests to the engine, each to a child process of its own, and turns the finished
 * child's result into the caller's answer. The callback first asks failure() whether there is a
 * result to use; the two JSON answers then go through jsonAnswer(). Only mission drafts may wait
 * for the claude lookup and can be stopped, so they share a list of children and a count of stops.
 */
#include "agents/EngineQueries.h"

#include "agents/EngineContract.h"
#include "agents/EngineRead.h"
#include "agents/RoleSettings.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Proc.h"
#include "platform/Defaults.h"

#include <QPointer>
#include <utility>

namespace {

// Why a child gave no answer, logged as the launcher logs it; empty when it ran to its end.
QString failure(const QStringList& args, const ProcResult& r)
{
    // The order matters: a child both over its output limit and out of time is reported as over. A
    // signal or a non-zero exit status is no failure here; the callers judge those.
    if (!r.started) return QStringLiteral("vesk failed to start: ") + r.error;
    if (r.over) return QStringLiteral("vesk ") + args.value(0) + QStringLiteral(": ") + r.error;
    if (r.timedOut) return QStringLiteral("vesk ") + args.value(0) + QStringLiteral(" timed out");
    return {};
}

// The answer's bytes when it is JSON; else the reason is logged.
std::optional<QByteArray> jsonAnswer(const QStringList& args, const ProcResult& r)
{
    // toUtf8() below encodes the decoded text again, which gives back the engine's own bytes only
    // if they were UTF-8.
    if (!r.outUtf8) {
        EngineRead::logNotJson(args, QStringLiteral("not UTF-8"));
        return std::nullopt;
    }
    QByteArray bytes = r.out.toUtf8();
    if (!EngineRead::checkJson(args, bytes)) return std::nullopt;
    return bytes;
}

}  // namespace

EngineQueries::EngineQueries(QString root, EngineLauncher::WithClaude withClaude, QObject* parent)
    : QObject(parent), m_root(std::move(root)), m_withClaude(std::move(withClaude))
{
}

void EngineQueries::setPlugins(const QList<Plugin>& plugins)
{
    // The new list is stored before the signal, so a slot that calls plugins() reads the new one.
    if (plugins == m_plugins) return;
    m_plugins = plugins;
    Q_EMIT pluginsChanged();
}

void EngineQueries::decide(const QString& text, const Run& board, Decided done)
{
    const QStringList args = EngineContract::decide(board.id, text);
    ProcOptions options;
    options.env = EngineContract::environment(std::nullopt);  // PATH; the decision needs no claude
    options.timeoutMs = limit(decideLimitMs);
    Proc::start(EngineContract::executable(m_root), args, options, [args, done](const ProcResult& r) {
        const QString failed = failure(args, r);
        if (!failed.isEmpty()) {
            // The caller still hears back, so nobody waits for a decision that never comes.
            Log::line(failed);
            if (done) done(failed, -1);
            return;
        }
        // A signal becomes -1; exit status 3 hands over standard error with 3. Text that was not
        // UTF-8 goes out empty with the status unchanged.
        const int status = r.signal ? -1 : r.exitCode;
        const QString out = r.outUtf8 ? r.out : QString();
        const QString err = r.errUtf8 ? r.err : QString();
        if (done) done(status == 0 ? out : err, status);
    });
}

void EngineQueries::draftMission(const QString& goal, Drafted done)
{
    QStringList args = EngineContract::draftMission(goal).add(RoleSettings(Defaults::shared()).modelArgs(QStringLiteral("agents")));
    const QString program = EngineContract::executable(m_root);
    const int timeout = limit(draftLimitMs);
    QPointer<EngineQueries> self = this;
    // If the count is 0 here and stopDrafts() makes it 1 during the lookup, go finds 1 != 0 and
    // answers nothing without starting a child.
    const int stops = m_draftsStopped;
    auto go = [self, stops, program, args, timeout, done](const std::optional<QString>& claude) {
        if (self && self->m_draftsStopped != stops) {
            if (done) done(std::nullopt);
            return;
        }
        ProcOptions options;
        options.env = EngineContract::environment(claude);
        options.timeoutMs = timeout;
        Proc* child = Proc::start(program, args, options, [args, done](const ProcResult& r) {
            const QString failed = failure(args, r);
            if (!failed.isEmpty()) Log::line(failed);
            // The exit status is not looked at: a JSON object is the answer.
            std::optional<QJsonObject> reply;
            if (failed.isEmpty())
                if (const auto bytes = jsonAnswer(args, r)) reply = Json::parseObject(*bytes);
            if (done) done(reply);
        });
        if (self && child) {
            // Entries turn null once their child is deleted; dropping them at each start keeps the
            // list from growing with every draft.
            self->m_drafts.removeAll(nullptr);
            self->m_drafts << child;
        }
    };
    // Like the launcher, the first request may wait for the one lookup of claude.
    if (m_withClaude)
        m_withClaude(go);
    else
        go(std::nullopt);
}

void EngineQueries::stopDrafts()
{
    // Reaches the drafts that have no child yet and so are not in the list.
    ++m_draftsStopped;
    const QList<QPointer<Proc>> children = std::exchange(m_drafts, {});
    for (const QPointer<Proc>& child : children)
        if (child) child->kill();
}

void EngineQueries::loadPlugins(std::function<void()> loaded)
{
    const QStringList args = EngineContract::plugins();
    ProcOptions options;
    options.env = EngineContract::environment(std::nullopt);
    options.timeoutMs = limit(pluginsLimitMs);
    QPointer<EngineQueries> self = this;
    Proc::start(EngineContract::executable(m_root), args, options, [self, args, loaded](const ProcResult& r) {
        const QString failed = failure(args, r);
        if (!failed.isEmpty()) {
            Log::line(failed);
        } else if (self) {
            // Output that is not JSON and JSON that does not decode both end as an empty list.
            const auto bytes = jsonAnswer(args, r);
            const auto list = bytes ? Plugin::decodeList(*bytes) : std::nullopt;
            self->setPlugins(list.value_or(QList<Plugin>()));
        }
        // Runs after any pluginsChanged(), and also when this object is gone.
        if (loaded) loaded();
    });
}
