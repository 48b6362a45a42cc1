#include "agents/AgentStore.h"

#include "app/Clock.h"

#include "agents/Vesk.h"
#include "base/Proc.h"
#include "base/Time.h"
#include "platform/Defaults.h"
#include "app/Flavor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QFutureWatcher>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <signal.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString working = QStringLiteral("working");

// Words in the path of a program that may be doing a run.
bool looksLikeEngine(const QByteArray& path)
{
    const QByteArray lower = path.toLower();
    for (const char* word : {"claude", "vesk", "python", "node", "/uv"})
        if (lower.contains(word)) return true;
    return false;
}

// An engine started as a script runs under its interpreter, which is what
// /proc/<pid>/exe names; the script is on the command line: the program's first
// argument that is not an option.
bool commandLooksLikeEngine(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> args = f.read(64 * 1024).split('\0');
    if (args.isEmpty()) return false;
    if (looksLikeEngine(args.first())) return true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i).isEmpty() || args.at(i).startsWith('-')) continue;
        return looksLikeEngine(args.at(i));
    }
    return false;
}

// An optional sign, then decimal digits, nothing else, within 32 bits.
std::optional<qint32> parsePid(const QString& text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) digits = digits.mid(1);
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

QStringList entryNames(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        names << QFile::decodeName(name);
    }
    ::closedir(dir);
    return names;
}

bool isExecutableFile(const QString& path)
{
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), X_OK) == 0;
}

std::optional<QString> setting(const QString& key)
{
    auto value = Defaults::shared().text(key);
    if (!value || value->isEmpty()) return std::nullopt;
    return value;
}

const QString vacationSign = QString::fromUtf8("\xF0\x9F\x8F\x96\xEF\xB8\x8F");  // beach with umbrella

}  // namespace

// --- creation ---------------------------------------------------------------------

AgentStore& AgentStore::shared()
{
    static AgentStore* store = new AgentStore(Flavor::data(), Vesk::root().value_or(QDir::currentPath()));
    return *store;
}

AgentStore::AgentStore(const QString& dataFolder, const QString& engineRoot, QObject* parent)
    : QObject(parent), m_data(dataFolder), m_root(engineRoot)
{
}

QString AgentStore::home() const
{
    return m_data + QStringLiteral("/agents");
}

// --- runs ---------------------------------------------------------------------------

void AgentStore::setRuns(const RunTable& runs)
{
    if (runs == m_runs) return;
    m_runs = runs;
    Q_EMIT runsChanged();
}

bool AgentStore::finished(const Run& run)
{
    return !run.status.isEmpty() && run.status != working;
}

QList<Run> AgentStore::loadRuns(const QString& runsFolder)
{
    QStringList names = entryNames(runsFolder);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a > b; });
    const QHash<QString, Run> cached = m_runCache.take(runsFolder);
    QHash<QString, Run> kept;
    QList<Run> out;
    out.reserve(names.size());
    const QString prefix = runsFolder + QLatin1Char('/');
    for (const QString& name : names) {
        const auto hit = cached.constFind(name);
        if (hit != cached.cend() && finished(*hit)) {
            kept.insert(name, *hit);
            out << *hit;
            continue;
        }
        const auto run = readRun(name, prefix + name);
        if (!run) continue;
        if (finished(*run)) kept.insert(name, *run);
        out << *run;
    }
    if (!kept.isEmpty()) m_runCache.insert(runsFolder, std::move(kept));
    return out;
}

void AgentStore::dropCachedRun(const QString& runDir)
{
    const QFileInfo info(runDir);
    const auto it = m_runCache.find(info.path());
    if (it != m_runCache.end()) it->remove(info.fileName());
}

std::optional<Run> AgentStore::readRun(const QString& id, const QString& dir)
{
    const QString base = dir + QLatin1Char('/');
    auto question = RunFiles::word(base + QStringLiteral("input.md"));
    if (!question) return std::nullopt;
    Run run;
    run.id = id;
    run.dir = dir;
    run.question = *question;
    // An empty status file is one the engine is still writing: the run goes on.
    const auto status = RunFiles::word(base + QStringLiteral("status"));
    run.status = status && !status->isEmpty() ? *status : working;
    if (run.status == working) {
        const auto pidText = RunFiles::word(base + QStringLiteral("pid"));
        if (pidText && !pidText->isEmpty()) {
            const auto pid = parsePid(*pidText);
            if (pid && !running(*pid)) run.status = QStringLiteral("died");
        }
    }
    run.seen = ::access(QFile::encodeName(base + QStringLiteral("seen")).constData(), F_OK) == 0;
    run.resume = RunFiles::word(base + QStringLiteral("resume"));
    run.sessionID = RunFiles::word(base + QStringLiteral("session_id"));
    run.kind = RunFiles::word(base + QStringLiteral("kind"));
    return run;
}

bool AgentStore::running(qint64 pid)
{
    // 0 and negative numbers name process groups, never the run's own process.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    if (::kill(pid_t(pid), 0) != 0) return false;
    char buffer[4096];
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n < 0) return true;  // cannot tell: do not call it dead
    if (looksLikeEngine(QByteArray(buffer, n))) return true;
    return commandLooksLikeEngine(pid);
}

QList<Run> AgentStore::pulls(const Agent& agent) const
{
    QList<Run> out;
    for (const Run& run : m_runs.value(agent.name))
        if (run.isReport()) out << run;
    return out;
}

std::optional<Run> AgentStore::latest(const Agent& agent) const
{
    QList<Run> kept;
    for (const Run& run : pulls(agent))
        if (run.status == QLatin1String("done") && run.result()) kept << run;
    if (agent.mission && agent.mission->satellites && !agent.mission->satellites->isEmpty()) {
        for (const Run& run : kept)
            if (run.kind == QStringLiteral("report")) return run;
        for (const Run& run : kept)
            if (!run.satellite()) return run;
        return std::nullopt;
    }
    if (kept.isEmpty()) return std::nullopt;
    return kept.first();
}

// --- the claude program ---------------------------------------------------------------

AgentStore::ClaudeSearch AgentStore::ClaudeSearch::standard()
{
    const QString home = QDir::homePath();
    ClaudeSearch search;
    search.candidates = {QStringLiteral("/opt/homebrew/bin/claude"), QStringLiteral("/usr/local/bin/claude"),
                         home + QStringLiteral("/.local/bin/claude"), home + QStringLiteral("/.claude/local/claude")};
    search.shells = {QStringLiteral("/bin/zsh")};
    const QString userShell = qEnvironmentVariable("SHELL");
    if (!userShell.isEmpty()) search.shells << userShell;
    search.shells << QStringLiteral("/bin/sh");
    return search;
}

namespace {

struct ClaudePlan {
    std::optional<QString> found;
    QString shell;
};

// Runs `work` on a worker thread and hands its result to `then` on the main
// thread, unless `context` is gone by then.
template <typename T>
void offMainThread(QObject* context, std::function<T()> work, std::function<void(const T&)> then)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then] {
        then(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace

void AgentStore::findClaude(const ClaudeSearch& search, QObject* context, ClaudeAnswer done)
{
    std::function<ClaudePlan()> plan = [search] {
        ClaudePlan p;
        for (const QString& candidate : search.candidates)
            if (isExecutableFile(candidate)) {
                p.found = candidate;
                return p;
            }
        for (const QString& shell : search.shells)
            if (isExecutableFile(shell)) {
                p.shell = shell;
                break;
            }
        return p;
    };
    const QPointer<QObject> guard(context);
    const int timeoutMs = search.timeoutMs;
    offMainThread<ClaudePlan>(context, plan, [guard, timeoutMs, done](const ClaudePlan& p) {
        if (p.found || p.shell.isEmpty()) {
            done(p.found);
            return;
        }
        // A login shell, so the user's own profile sets the search path.
        ProcOptions options;
        options.timeoutMs = timeoutMs;
        const QStringList args{QStringLiteral("-lc"), QStringLiteral("command -v claude")};
        Proc::start(p.shell, args, options, [guard, done](const ProcResult& result) {
            if (!guard) return;
            if (!result.started || result.timedOut) {
                done(std::nullopt);
                return;
            }
            // A profile may print greetings first, and an alias prints its
            // definition: only a last line naming an executable file is an answer.
            const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
            if (!last.startsWith(QLatin1Char('/'))) {
                done(std::nullopt);
                return;
            }
            offMainThread<bool>(guard, [last] { return isExecutableFile(last); }, [last, done](const bool& ok) {
                done(ok ? std::optional<QString>(last) : std::nullopt);
            });
        });
    });
}

void AgentStore::lookUpClaude()
{
    if (m_claudeState != ClaudeState::unknown) return;
    m_claudeState = ClaudeState::looking;
    findClaude(m_claudeSearch, this, [this](const std::optional<QString>& answer) {
        m_claudePath = answer;
        m_claudeState = ClaudeState::known;
        for (const ClaudeAnswer& waiting : std::exchange(m_claudeWaiting, {})) waiting(m_claudePath);
        Q_EMIT claudeKnown();
    });
}

void AgentStore::withClaude(ClaudeAnswer then)
{
    if (m_claudeState == ClaudeState::known) {
        then(m_claudePath);
        return;
    }
    m_claudeWaiting << std::move(then);
    lookUpClaude();
}

// --- role settings -----------------------------------------------------------------------

std::optional<QString> AgentStore::model(const QString& role)
{
    return setting(QStringLiteral("model.") + role);
}

std::optional<QString> AgentStore::effort(const QString& role)
{
    return setting(QStringLiteral("effort.") + role);
}

QStringList AgentStore::modelArgs(const QString& role)
{
    if (const auto m = model(role)) return {QStringLiteral("--model"), *m};
    return {};
}

namespace {
std::optional<QString> memberSetting(const Agent& agent, const std::optional<QString>& member,
                                     std::optional<QString> Mission::*own,
                                     std::optional<QString> Mission::Satellite::*seat)
{
    if (!agent.mission) return std::nullopt;
    if (!member) return (*agent.mission).*own;
    if (!agent.mission->satellites) return std::nullopt;
    for (const Mission::Satellite& s : *agent.mission->satellites)
        if (s.name == *member) return s.*seat;
    return std::nullopt;
}
}  // namespace

std::optional<QString> AgentStore::model(const Agent& agent, const std::optional<QString>& member)
{
    return memberSetting(agent, member, &Mission::model, &Mission::Satellite::model);
}

std::optional<QString> AgentStore::effort(const Agent& agent, const std::optional<QString>& member)
{
    return memberSetting(agent, member, &Mission::effort, &Mission::Satellite::effort);
}

// --- stop state ----------------------------------------------------------------------------

std::optional<AgentStore::Away> AgentStore::away(const Agent& agent)
{
    const auto marker = RunFiles::word(agent.dir + QStringLiteral("/done"));
    if (!marker) return std::nullopt;
    if (*marker == QLatin1String("paused") || *marker == QLatin1String("vacation")) return Away{};
    const QString prefix = QStringLiteral("vacation until ");
    if (marker->startsWith(prefix)) {
        const auto until = Time::parseIsoLocal(marker->mid(prefix.size()));
        return Away{until};
    }
    return std::nullopt;
}

QString AgentStore::vacationLabel(const Away& away)
{
    const QString onVacation = vacationSign + QStringLiteral(" On vacation");
    if (!away.until) return onVacation;
    const QDateTime end = away.until->toLocalTime();
    const qint64 days = Time::now().toLocalTime().date().daysTo(end.date());
    const QLocale locale;
    QString part;
    if (days >= 7) part = QStringLiteral("until ") + locale.toString(end.date(), QStringLiteral("MMM d"));
    else if (days >= 2) part = QStringLiteral("until ") + locale.dayName(end.date().dayOfWeek(), QLocale::ShortFormat);
    else if (days == 1) part = QStringLiteral("until tomorrow");
    else part = QStringLiteral("until ") + Clock::time(end);
    return onVacation + QLatin1Char(' ') + part;
}

AgentStore::Worth AgentStore::worth(const Agent& agent) const
{
    Worth w;
    for (const Run& run : pulls(agent)) {
        w.cost += run.cost().value_or(0);
        w.tokens += run.tokens().value_or(0);
        if (run.status != QLatin1String("done") || run.satellite()) continue;
        ++w.reports;
        if (run.seen) ++w.read;
        const auto rating = run.rating();
        if (rating == QStringLiteral("useful")) ++w.useful;
        else if (rating == QStringLiteral("not")) ++w.notUseful;
    }
    return w;
}

QString AgentStore::pausedReason(const Agent& agent) const
{
    const QString marker = agent.dir + QStringLiteral("/done");
    if (!QFileInfo::exists(marker)) return {};
    const auto text = RunFiles::text(marker);
    if (text && text->startsWith(QLatin1String("archived"))) return QStringLiteral("Archived");
    if (const auto absence = away(agent)) return vacationLabel(*absence);
    if (agent.mission) {
        const QString kind = agent.mission->kind.value_or(QStringLiteral("orbit"));
        const QList<Run> reports = pulls(agent);
        if (kind == QLatin1String("watch")) {
            for (const Run& run : reports) {
                if (run.satellite()) continue;
                if (run.watchStatus() == QStringLiteral("done")) return QStringLiteral("Ended: condition met");
                break;
            }
        }
        if (kind == QLatin1String("task") && !reports.isEmpty()) return QStringLiteral("Done");
    }
    return QStringLiteral("Paused");
}

std::optional<QDateTime> AgentStore::today(const QString& at)
{
    const std::optional<QTime> hourMinute = Time::hourAndMinute(at);
    if (!hourMinute) return std::nullopt;
    const QDate date = Time::now().toLocalTime().date();
    const QTime time = *hourMinute;
    const QDateTime at0(date, time, Qt::LocalTime);
    if (!at0.isValid()) {
        // Skipped by a clock change: the first time after the gap.
        for (QTime t = time.addSecs(60); t > time; t = t.addSecs(60)) {
            const QDateTime candidate(date, t, Qt::LocalTime);
            if (candidate.isValid()) return candidate;
        }
        return std::nullopt;
    }
    // Repeated by a clock change: the first occurrence.
    for (int back : {3600, 1800, 7200}) {
        const QDateTime earlier = at0.addSecs(-back);
        if (earlier.date() == date && earlier.time() == time) return earlier;
    }
    return at0;
}
