#include "agents/ClaudeLookup.h"

#include "base/Proc.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorosignal.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Search = ClaudeLookup::Search;

bool isExecutableFile(const QString& path)
{
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), X_OK) == 0;
}

// The first candidate that is an executable file, else the shell to ask.
struct Plan {
    std::optional<QString> found;
    QString shell;
};

Plan planFor(const Search& search)
{
    Plan p;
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
}

// A worker thread's result, or nothing when the deadline passes first. The
// answer always comes from the event loop, never while the caller waits to be called.
template <typename T>
QCoro::Task<std::optional<T>> within(QFuture<T> future, QDeadlineTimer deadline)
{
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    const std::chrono::milliseconds left(qMax<qint64>(0, deadline.remainingTime()));
    auto waiting = qCoro(&watcher, &QFutureWatcherBase::finished, left);
    const auto finished = co_await waiting;
    if (!finished) co_return std::nullopt;
    co_return future.result();
}

// g++ 12 destroys a temporary made inside a co_await expression twice under
// -O2 (a lambda turned into a std::function, a copy for a by-value parameter).
// So every coroutine here is called in a statement of its own, from named
// values, and the co_await takes the named task.

QCoro::Task<> answerLater(Search search, QPointer<QObject> context, ClaudeLookup::Answer done)
{
    std::function<bool()> wanted = [context] { return !context.isNull(); };
    auto finding = ClaudeLookup::find(std::move(search), std::move(wanted));
    const auto answer = co_await finding;
    if (context) done(answer);
}

}  // namespace

ClaudeLookup::Search ClaudeLookup::Search::standard()
{
    const QString home = QDir::homePath();
    Search search;
    search.candidates = {QStringLiteral("/opt/homebrew/bin/claude"), QStringLiteral("/usr/local/bin/claude"),
                         home + QStringLiteral("/.local/bin/claude"), home + QStringLiteral("/.claude/local/claude")};
    search.shells = {QStringLiteral("/bin/zsh")};
    const QString userShell = qEnvironmentVariable("SHELL");
    if (!userShell.isEmpty()) search.shells << userShell;
    search.shells << QStringLiteral("/bin/sh");
    return search;
}

ClaudeLookup::ClaudeLookup(Search search, QObject* parent)
    : QObject(parent), m_search(std::move(search))
{
}

QCoro::Task<std::optional<QString>> ClaudeLookup::find(Search search, std::function<bool()> wanted)
{
    const QDeadlineTimer deadline(qMax(1, search.timeoutMs));
    // Files are tested off the main thread: a hung mount must not freeze the program.
    auto planning = within(QtConcurrent::run(planFor, search), deadline);
    const auto plan = co_await planning;
    if (!wanted() || !plan) co_return std::nullopt;
    if (plan->found || plan->shell.isEmpty()) co_return plan->found;
    if (deadline.hasExpired()) co_return std::nullopt;

    // A login shell, so the user's own profile sets the search path.
    ProcOptions options;
    options.timeoutMs = int(qMax<qint64>(1, deadline.remainingTime()));
    QStringList args;  // not a braced list: g++ 12 cannot keep one across a co_await
    args << QStringLiteral("-lc") << QStringLiteral("command -v claude");
    auto asking = Proc::run(plan->shell, std::move(args), std::move(options));
    const ProcResult result = co_await asking;
    if (!wanted() || !result.started || result.timedOut) co_return std::nullopt;

    // A profile may print greetings first, and an alias prints its definition:
    // only a last line naming an executable file is an answer.
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
    if (!last.startsWith(QLatin1Char('/'))) co_return std::nullopt;
    auto checking = within(QtConcurrent::run(isExecutableFile, last), deadline);
    const auto executable = co_await checking;
    if (!wanted() || !executable || !*executable) co_return std::nullopt;
    co_return last;
}

void ClaudeLookup::find(const Search& search, QObject* context, Answer done)
{
    answerLater(search, QPointer<QObject>(context), std::move(done));
}

void ClaudeLookup::lookUp()
{
    if (m_state != State::unknown) return;
    m_state = State::looking;
    look(m_generation);
}

void ClaudeLookup::withPath(Answer then)
{
    if (m_state == State::known) {
        then(m_path);
        return;
    }
    m_waiting << std::move(then);
    lookUp();
}

void ClaudeLookup::setSearch(const Search& search)
{
    m_search = search;
    if (m_state != State::looking) return;
    ++m_generation;
    look(m_generation);
}

QCoro::Task<> ClaudeLookup::look(quint64 generation)
{
    const QPointer<ClaudeLookup> self(this);
    const std::function<bool()> current = [self, generation] { return self && self->m_generation == generation; };
    auto finding = find(m_search, current);
    const auto answer = co_await finding;
    if (!current()) co_return;
    finish(answer);
}

void ClaudeLookup::finish(const std::optional<QString>& answer)
{
    m_path = answer;
    m_state = State::known;
    const QPointer<ClaudeLookup> self(this);
    for (const Answer& waiting : std::exchange(m_waiting, {})) {
        waiting(m_path);
        if (!self) return;  // a caller let go of its owner
    }
    Q_EMIT answered();
}
