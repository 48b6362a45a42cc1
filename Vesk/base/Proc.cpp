#include "base/Proc.h"

#include "base/GroupWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <qcoro/qcorosignal.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>
#include <utility>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int s_unfinished = 0;

// The groups our children lead, from every thread, until they are ended.
std::mutex s_groupsLock;
std::set<pid_t>& groups()
{
    static std::set<pid_t> all;
    return all;
}
Later::Schedule& groupSchedule()
{
    static Later::Schedule schedule;
    return schedule;
}

// The graces under way, by group; kept for as long as the program runs.
std::map<pid_t, std::unique_ptr<QObject>>& graces()
{
    static auto* all = new std::map<pid_t, std::unique_ptr<QObject>>;
    return *all;
}

void forget(pid_t group)
{
    {
        const std::lock_guard<std::mutex> hold(s_groupsLock);
        groups().erase(group);
    }
    GroupWatch::remove(group);
}

// A process of the group that has not ended: the leader or what it started.
bool groupAlive(pid_t group)
{
    DIR* proc = ::opendir("/proc");
    if (!proc) return ::kill(-group, 0) == 0;
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        char path[sizeof "/proc//stat" + sizeof entry->d_name];
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char line[512];
        const ssize_t n = ::read(fd, line, sizeof line - 1);
        ::close(fd);
        if (n <= 0) continue;
        line[n] = '\0';
        // "pid (name) state ppid pgrp …": the name may hold anything but ends at the last ')'.
        const char* close = std::strrchr(line, ')');
        char state = 0;
        long ppid = 0, pgrp = 0;
        if (!close || std::sscanf(close + 1, " %c %ld %ld", &state, &ppid, &pgrp) != 3) continue;
        if (pgrp == group && state != 'Z' && state != 'X') {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

// SIGTERM to the group now; SIGKILL to what is left after the grace.
void endGroup(pid_t group)
{
    if (group <= 1 || ::kill(-group, SIGTERM) != 0) {
        forget(group);
        return;
    }
    const Later::Schedule schedule = groupSchedule() ? groupSchedule() : Later::mainQueue();
    std::unique_ptr<QObject> timer = schedule(Proc::groupGraceMs, [group] {
        if (groupAlive(group)) ::kill(-group, SIGKILL);
        forget(group);
        std::unique_ptr<QObject> done;
        const std::lock_guard<std::mutex> hold(s_groupsLock);
        if (const auto it = graces().find(group); it != graces().end()) {
            done = std::move(it->second);
            graces().erase(it);
        }
    });
    const std::lock_guard<std::mutex> hold(s_groupsLock);
    graces()[group] = std::move(timer);
}

void watchTheEnd()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                Proc::endGroups();
                Proc::answerLeft();
            }, Qt::DirectConnection);
    });
}

// This thread's children whose end has not been answered yet.
thread_local std::set<Proc*> t_unanswered;

}  // namespace

void Proc::endGroupOf(qint64 group)
{
    if (group > 1 && groupAlive(pid_t(group))) endGroup(pid_t(group));
}

bool Proc::groupRuns(qint64 group)
{
    return group > 1 && groupAlive(pid_t(group));
}

void Proc::setGroupScheduleForTesting(Later::Schedule schedule)
{
    groupSchedule() = std::move(schedule);
}

void Proc::endGroups(int graceMs)
{
    std::set<pid_t> all;
    {
        const std::lock_guard<std::mutex> hold(s_groupsLock);
        all = groups();
    }
    if (all.empty()) return;
    for (const pid_t group : all) ::kill(-group, SIGTERM);
    // Waited for here: the program is ending and nothing else runs any more.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        std::set<pid_t> left;
        for (const pid_t group : all)
            if (groupAlive(group)) left.insert(group);
        all = std::move(left);
        if (all.empty() || waited.elapsed() >= graceMs) break;
        ::usleep(10'000);
    }
    for (const pid_t group : all) ::kill(-group, SIGKILL);
    std::set<pid_t> ended;
    {
        const std::lock_guard<std::mutex> hold(s_groupsLock);
        ended = std::exchange(groups(), {});
    }
    for (const pid_t group : ended) GroupWatch::remove(group);
}

Proc::Proc(const ProcOptions& options, Done done)
    : m_options(options), m_done(std::move(done))
{
    ++s_unfinished;
    t_unanswered.insert(this);
    m_process.setProcessEnvironment(environmentFor(options));
    if (!options.workingDirectory.isEmpty())
        m_process.setWorkingDirectory(options.workingDirectory);
    if (options.dropErr) m_process.setStandardErrorFile(QProcess::nullDevice());
    else if (options.mergeErr) m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_out.bound = options.out;
    m_out.raw = options.rawOut;
    m_out.handed = options.onOutText || options.onOutLine;
    m_err.bound = options.err;
    m_err.handed = bool(options.onErrLine);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &Proc::readOut);
    connect(&m_process, &QProcess::readyReadStandardError, this, &Proc::readErr);
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_result.exitCode = status == QProcess::NormalExit ? code : -1;
        // On a crash QProcess reports the terminating signal as the code.
        if (status == QProcess::CrashExit) m_result.signal = code;
        finish();
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_result.started = false;
            m_result.error = m_process.errorString();
            finish();
        }
    });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_result.timedOut = true;
        m_result.error = QStringLiteral("timed out");
        stop();
    });
}

QProcessEnvironment Proc::environmentFor(const ProcOptions& options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : options.unset) env.remove(name);
    for (auto it = options.env.begin(); it != options.env.end(); ++it) env.insert(it.key(), it.value());
    return env;
}

Proc* Proc::start(const QString& program, const QStringList& args, const ProcOptions& options, Done done)
{
    auto* proc = new Proc(options, std::move(done));
    proc->m_result.started = true;
    const bool own = options.life == ProcOptions::Life::onItsOwn;
    const bool narrow = options.privateFiles;
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: system calls only.
    proc->m_process.setChildProcessModifier([own, narrow, parent] {
        if (narrow) ::umask(077);
        if (own) {
            ::setsid();
            return;
        }
        // A group of its own, so that what it starts can be ended with it.
        ::setpgid(0, 0);
        // The death signal follows the thread that forked, not the process. Every
        // thread ends when the program does, so the child ends with us whichever
        // thread started it; one started off the main thread also ends with that
        // thread, where its Proc lives and without which nothing reads it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // We ended before the line above: the child ends now rather than never.
        if (::getppid() != parent) ::_exit(127);
    });
    // A program named by a path that cannot be run starts nothing to watch: no watcher
    // for it (a fork of this process and a start of the program again, for nothing).
    const bool watched =
        !own && (!program.contains(QLatin1Char('/')) || ::access(QFile::encodeName(program).constData(), X_OK) == 0);
    if (watched) GroupWatch::prepare();
    watchTheEnd();
    proc->m_process.start(program, args, QIODevice::ReadWrite);
    if (proc->m_finished)  // failed to start: already reported
        return nullptr;
    if (!own && proc->m_process.processId() > 0) {
        const pid_t pid = pid_t(proc->m_process.processId());
        // Also here: the group is there before anything could signal it, whichever side runs first.
        ::setpgid(pid, pid);
        proc->m_group = pid;
        {
            const std::lock_guard<std::mutex> hold(s_groupsLock);
            groups().insert(pid);
        }
        // Ended by the watcher if we are killed before we can end it ourselves.
        if (watched) GroupWatch::add(pid);
    }
    if (!options.input.isEmpty())
        proc->m_process.write(options.input);
    if (!options.keepInputOpen)
        proc->m_process.closeWriteChannel();
    if (options.timeoutMs > 0)
        proc->m_timer.start(options.timeoutMs);
    return proc;
}

QCoro::Task<ProcResult> Proc::run(QString program, QStringList args, ProcOptions options)
{
    auto result = std::make_shared<ProcResult>();
    auto finished = std::make_shared<bool>(false);
    ProcSignal signal;
    QPointer<ProcSignal> guard = &signal;
    start(program, args, options, [result, finished, guard](const ProcResult& r) {
        *result = r;
        *finished = true;
        if (guard) Q_EMIT guard->done();
    });
    if (!*finished) {
        auto waiting = qCoro(&signal, &ProcSignal::done);
        co_await waiting;
    }
    co_return *result;
}

void Proc::write(const QByteArray& bytes)
{
    // While the child is still starting, QProcess keeps what is written for it.
    if (m_process.state() != QProcess::NotRunning) m_process.write(bytes);
}

void Proc::closeInput() { m_process.closeWriteChannel(); }
void Proc::kill() { stop(); }

void Proc::stop()
{
    m_process.kill();
    if (m_group) endGroup(pid_t(std::exchange(m_group, 0)));
}
qint64 Proc::pid() const { return m_process.processId(); }
bool Proc::running() const { return m_process.state() != QProcess::NotRunning; }

QString Proc::sizeText(qint64 bytes)
{
    constexpr qint64 kb = 1024, mb = 1024 * 1024;
    if (bytes >= mb && bytes % mb == 0) return QString::number(bytes / mb) + QStringLiteral(" MB");
    if (bytes >= kb && bytes % kb == 0) return QString::number(bytes / kb) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

QString Proc::outputOver(qint64 bytes)
{
    return QStringLiteral("output over ") + sizeText(bytes);
}

void Proc::splitLines(QString& pending, const QString& chunk, qint64 limit, const std::function<void(const QString&)>& each)
{
    if (!each) return;
    pending += chunk;
    qsizetype nl;
    while ((nl = pending.indexOf(QLatin1Char('\n'))) >= 0) {
        QString line = pending.left(nl);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        pending.remove(0, nl + 1);
        each(line);
    }
    // Without a cap, a line that never ends goes over in pieces rather than piling up.
    while (limit > 0 && pending.size() >= limit) {
        each(pending.left(limit));
        pending.remove(0, limit);
    }
}

bool Proc::take(Stream& stream, const QByteArray& chunk, const std::function<void(const QString&)>& onText,
                const std::function<void(const QString&)>& onLine)
{
    if (m_result.over || chunk.isEmpty()) return !m_result.over;
    const qint64 before = stream.seen;
    stream.seen += chunk.size();
    if (stream.handed) {
        // The receiver holds at most a line: under a cap, a line that never
        // ends ends the child instead.
        const qsizetype feed = chunk.lastIndexOf('\n');
        stream.line = feed >= 0 ? chunk.size() - feed - 1 : stream.line + chunk.size();
        if (stream.bound.keep == ProcBound::Keep::cap && stream.line > stream.bound.bytes) return false;
        const QString text = stream.decoder.decode(chunk);
        if (onText && !text.isEmpty()) onText(text);
        splitLines(stream.pending, text, stream.bound.bytes, onLine);
        return true;
    }
    const qint64 bound = stream.bound.bytes;
    auto keep = [&stream](const QByteArray& bytes) {
        if (stream.raw) stream.bytes += bytes;
        else stream.text += stream.decoder.decode(bytes);
        stream.kept += bytes.size();
    };
    switch (stream.bound.keep) {
    case ProcBound::Keep::head:
        if (before < bound) keep(chunk.left(bound - before));
        break;
    case ProcBound::Keep::cap:
        if (stream.seen > bound) return false;
        keep(chunk);
        break;
    case ProcBound::Keep::tail:
        // Decoded at the end, from a whole character on.
        if (chunk.size() >= bound) {
            stream.bytes = chunk.right(bound);
        } else {
            const qsizetype drop = stream.bytes.size() + chunk.size() - bound;
            if (drop > 0) stream.bytes.remove(0, drop);
            stream.bytes += chunk;
        }
        stream.cut = stream.cut || stream.seen > stream.bytes.size();
        stream.kept = stream.bytes.size();
        break;
    }
    return true;
}

void Proc::over(Stream& stream, const QString& failure)
{
    m_result.over = true;
    m_result.error = failure;
    stream.bytes = QByteArray();
    stream.text = QString();
    stream.kept = 0;
    stop();
}

void Proc::readOut()
{
    if (!take(m_out, m_process.readAllStandardOutput(), m_options.onOutText, m_options.onOutLine) && !m_result.over)
        over(m_out, m_out.handed ? QStringLiteral("output line over ") + sizeText(m_out.bound.bytes) : outputOver(m_out.bound.bytes));
}

void Proc::readErr()
{
    // Merged into the output, it has nothing of its own to read (and Qt warns of asking).
    if (m_process.processChannelMode() == QProcess::MergedChannels) return;
    if (!take(m_err, m_process.readAllStandardError(), {}, m_options.onErrLine) && !m_result.over)
        over(m_err, (m_err.handed ? QStringLiteral("error line over ") : QStringLiteral("standard error over ")) + sizeText(m_err.bound.bytes));
}

QString Proc::decodeTail(QByteArray bytes, bool cut, bool* utf8)
{
    // A tail cut inside a character starts with its continuation bytes.
    if (cut) {
        qsizetype skip = 0;
        while (skip < 3 && skip < bytes.size() && (quint8(bytes.at(skip)) & 0xC0) == 0x80) ++skip;
        bytes.remove(0, skip);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    *utf8 = !decoder.hasError();
    return text;
}

int Proc::unfinished()
{
    return s_unfinished;
}

void Proc::answerLeft()
{
    // The loop that would read their ends has stopped. Answered now, a child that
    // served us (already ended with its group) leaves nothing behind; one on its
    // own runs on, so its Proc is kept, as ending it would end the child.
    static auto* kept = new std::vector<Proc*>;
    for (int round = 0; round < 8 && !t_unanswered.empty(); ++round) {
        const std::set<Proc*> left = t_unanswered;
        for (Proc* proc : left) {
            if (!t_unanswered.count(proc)) continue;  // answered meanwhile
            if (proc->m_options.life == ProcOptions::Life::onItsOwn) {
                t_unanswered.erase(proc);
                kept->push_back(proc);
                continue;
            }
            if (proc->m_process.state() != QProcess::NotRunning) {
                proc->m_process.kill();
                proc->m_process.waitForFinished(groupGraceMs);
            }
            proc->finish();
            delete proc;
        }
    }
}

void Proc::finish()
{
    if (m_finished) return;
    m_finished = true;
    --s_unfinished;
    t_unanswered.erase(this);
    m_timer.stop();
    // Its leader ended: what it started and left behind goes too.
    if (m_group) endGroup(pid_t(std::exchange(m_group, 0)));
    if (m_result.started) {
        readOut();
        readErr();
        if (m_options.onOutLine && !m_out.pending.isEmpty()) m_options.onOutLine(std::exchange(m_out.pending, {}));
        if (m_options.onErrLine && !m_err.pending.isEmpty()) m_options.onErrLine(std::exchange(m_err.pending, {}));
        bool outUtf8 = !m_out.decoder.hasError();
        bool errUtf8 = !m_err.decoder.hasError();
        if (m_out.raw) m_result.outBytes = std::exchange(m_out.bytes, {});
        else if (m_out.bound.keep == ProcBound::Keep::tail && !m_out.handed) m_result.out = decodeTail(std::exchange(m_out.bytes, {}), m_out.cut, &outUtf8);
        else m_result.out = std::exchange(m_out.text, {});
        if (m_err.bound.keep == ProcBound::Keep::tail && !m_err.handed) m_result.err = decodeTail(std::exchange(m_err.bytes, {}), m_err.cut, &errUtf8);
        else m_result.err = std::exchange(m_err.text, {});
        m_result.outUtf8 = outUtf8;
        m_result.errUtf8 = errUtf8;
        m_result.outSeen = m_out.seen;
        m_result.errSeen = m_err.seen;
    }
    if (m_done) m_done(m_result);
    deleteLater();
}
