/*
 * Makes sample data on disk, starts programs on a private X display in a temporary home, and reads
 * from /proc what they use. buildData works down through writeRuns and reportText to makeDir and
 * writeFile. A Desktop must exist first, since Home::environment takes its display. idleOf starts
 * a program with the environment it is given, waits in settleQuiet, subtracts two usageOf readings
 * and adds what keptBy finds. A failed write ends the benchmark through qFatal, while a /proc file
 * that cannot be read counts as zero.
 */
#include "ratios/Bench.h"

#include "ratios/Children.h"
#include "ratios/Timing.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RatioBench {

using namespace RatioParts;

// Plain system calls: 300 x 1000 runs are 2.4 million files.
void writeFile(const std::string& path, const char* bytes)
{
    // O_TRUNC empties a file left from before, so a shorter text leaves no old tail. The length
    // comes from strlen: an empty string still makes an empty file, as the seen marker needs.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const size_t n = std::strlen(bytes);
    if (fd < 0 || ::write(fd, bytes, n) != ssize_t(n)) qFatal("cannot write %s", path.c_str());
    ::close(fd);
}

void makeDir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) qFatal("cannot make %s", path.c_str());
}

namespace {

// A report of 2 to 5 kB, its own for each run, as the engine's replies are: headed
// sections of sentences and a list.
std::string reportText(int mission, int run)
{
    static const char* const words[] = {"the", "council", "market", "prices", "rose", "again", "after", "weeks",
                                        "of", "talks", "over", "a", "new", "plan", "for", "roads", "schools",
                                        "and", "water", "while", "the", "mayor", "said", "little", "about", "costs"};
    constexpr int wordCount = int(sizeof words / sizeof *words);
    unsigned seed = unsigned(mission) * 7919u + unsigned(run) * 104729u + 1u;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so the result comes from bits
        // 16 to 30: 0 to 32767.
        return (seed >> 16) & 0x7fff;
    };
    const size_t target = 2048 + size_t(next() % 3072);
    std::string out = "## Report " + std::to_string(mission) + "." + std::to_string(run) + "\n\n";
    int sentence = 0;
    while (out.size() < target) {
        if (sentence % 9 == 8) out += "\n### More\n\n";
        if (sentence % 5 == 4) out += "- ";
        const int n = 8 + int(next() % 14);
        for (int i = 0; i < n; ++i) {
            std::string w = words[next() % wordCount];
            if (i == 0) w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
            out += w;
            out += i + 1 < n ? " " : ".";
        }
        out += " " + std::to_string(next() % 1000) + (sentence % 5 == 4 ? "\n" : " ");
        ++sentence;
    }
    out += "\n";
    return out;
}

}  // namespace

// `runs` runs in <agent>/runs, as the engine leaves them; the last one still working
// when `oneWorking`. `seed` makes each agent's reports its own.
void writeRuns(const std::string& agent, int seed, int runs, bool oneWorking)
{
    char name[96];
    makeDir(agent + "/runs");
    for (int r = 0; r < runs; ++r) {
        // One run per minute: r = 1500 gives /runs/20260102-010000-05dc/. The day wraps after 28
        // days, or 40320 runs, but the hex number keeps the names apart. The closing slash lets
        // file names be appended directly.
        std::snprintf(name, sizeof name, "/runs/202601%02d-%02d%02d00-%04x/", 1 + r / 1440 % 28, r / 60 % 24, r % 60, r);
        const std::string run = agent + name;
        makeDir(run);
        const bool going = oneWorking && r == runs - 1;
        writeFile(run + "input.md", r % 3 ? "What happened today?\n" : "Pull the news.\n");
        writeFile(run + "kind", r % 3 ? "chat\n" : "pull\n");
        writeFile(run + "status", going ? "working\n" : "done\n");
        writeFile(run + "session_id", (QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '\n').constData());
        if (r % 2) writeFile(run + "resume", "previous-session\n");
        // The last five runs stay without the marker; with five runs or fewer, none gets it.
        if (r < runs - 5) writeFile(run + "seen", "");
        if (going) continue;
        // Reuses the buffer, which run has already copied. Costs go from 0.0020 to 0.0980: r = 100
        // gives 0.002 + 3 / 1000 = 0.0050.
        std::snprintf(name, sizeof name, "%.4f", 0.002 + (r % 97) / 1000.0);
        const std::string meta = std::string("{\n  \"total_cost_usd\": ") + name + ",\n  \"duration_ms\": " +
                                 std::to_string(20000 + r * 37 % 90000) + ",\n  \"num_turns\": " +
                                 std::to_string(3 + r % 11) +
                                 ",\n  \"usage\": {\n    \"input_tokens\": " + std::to_string(900 + r % 4000) +
                                 ",\n    \"cache_creation_input_tokens\": " + std::to_string(r % 2000) +
                                 ",\n    \"cache_read_input_tokens\": " + std::to_string(12000 + r % 30000) +
                                 ",\n    \"output_tokens\": " + std::to_string(300 + r % 1500) + "\n  }\n}\n";
        writeFile(run + "meta.json", meta.c_str());
        writeFile(run + "result.md", reportText(seed, r).c_str());
    }
}

// `missions` missions of `runs` runs each, as the engine leaves them, in <data>/agents.
void buildData(const QString& data, int missions, int runs, bool oneWorking)
{
    const std::string agents = QFile::encodeName(data).toStdString() + "/agents";
    makeDir(QFile::encodeName(data).toStdString());
    makeDir(agents);
    char name[96];
    for (int m = 0; m < missions; ++m) {
        std::snprintf(name, sizeof name, "/mission-bench-%03d", m);
        const std::string agent = agents + name;
        makeDir(agent);
        writeFile(agent + "/persona.md", "# Bench\n\n> A mission for the benchmark.\n");
        writeFile(agent + "/mission.json", "{\"title\":\"Bench\",\"brief\":\"Reads the news.\"}\n");
        // Only the first mission can hold a working run, so there is at most one in all.
        writeRuns(agent, m, runs, oneWorking && m == 0);
    }
    // Stamps younger than two seconds vouch for nothing: let the folders settle, as
    // they have long done when a user starts the program.
    QThread::msleep(2500);
}

Usage usageOf(qint64 pid)
{
    Usage u;
    const QByteArray stat = slurp(QString("/proc/%1/stat").arg(pid));
    // The program name in parentheses may itself hold spaces or brackets, so counting starts after
    // the last one. What follows begins with the state, field 3 of the file, which puts user and
    // system time, fields 14 and 15, at 11 and 12.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 13) u.cpuTicks = fields.at(11).toDouble() + fields.at(12).toDouble();
    const QByteArray status = slurp(QString("/proc/%1/status").arg(pid));
    u.rssKb = statusValue(status, "VmRSS:");
    u.anonKb = statusValue(status, "RssAnon:");
    // Switches and nanoseconds are kept per thread, so they are summed over the threads alive now;
    // one that ends before its files are read adds zero.
    for (const QString& task : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray s = slurp(QString("/proc/%1/task/%2/status").arg(pid).arg(task));
        u.switches += statusValue(s, "voluntary_ctxt_switches:") + statusValue(s, "nonvoluntary_ctxt_switches:");
        u.cpuNs += slurp(QString("/proc/%1/task/%2/schedstat").arg(pid).arg(task)).split(' ').first().toDouble();
    }
    return u;
}

Kept keptBy(qint64 program, const QByteArray& mark)
{
    Kept kept;
    for (const QString& name : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 pid = name.toLongLong();
        if (pid <= 0 || pid == program) continue;
        // Entries in environ end with a NUL, so the mark must equal a whole entry: a longer path
        // that starts the same does not match. An environ that may not be read comes back empty
        // and is skipped.
        if (!slurp(QString("/proc/%1/environ").arg(pid)).split('\0').contains(mark)) continue;
        // Private pages are mapped by that process alone, so adding them to the program's resident
        // size counts no page twice.
        const QByteArray rollup = slurp(QString("/proc/%1/smaps_rollup").arg(pid));
        kept.privateKb += statusValue(rollup, "Private_Clean:") + statusValue(rollup, "Private_Dirty:");
        kept.dirtyKb += statusValue(rollup, "Private_Dirty:");
    }
    return kept;
}

// Waits at least `minMs`, then until the process has used under 2 % of a core for
// two seconds (its start-up and background reads done), at most `maxMs`.
void settleQuiet(qint64 pid, int minMs, int maxMs)
{
    QThread::msleep(minMs);
    const double hz = double(sysconf(_SC_CLK_TCK));
    for (int waited = minMs; waited < maxMs; waited += 2000) {
        const Usage a = usageOf(pid);
        QThread::msleep(2000);
        // 2 % of two seconds is 0.04 s: at 100 ticks a second, three ticks count as quiet and four
        // do not.
        if ((usageOf(pid).cpuTicks - a.cpuTicks) / hz < 0.04) return;
    }
    if (maxMs > minMs) std::fprintf(stderr, "ratios: the process was still busy after %d s\n", maxMs / 1000);
}

// Starts `program`, lets it settle, then measures `idleSeconds`.
Idle idleOf(const QString& program, const QStringList& args, const QProcessEnvironment& env, int settleMs,
            int maxSettleMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted()) qFatal("cannot start %s", qPrintable(program));
    // maxSettleMs defaults to 0; the larger of the two then makes this a fixed wait of settleMs.
    settleQuiet(p.processId(), settleMs, std::max(settleMs, maxSettleMs));
    const Usage a = usageOf(p.processId());
    const qint64 t0 = monotonicNs();
    QThread::msleep(idleSeconds * 1000);
    const Usage b = usageOf(p.processId());
    // Must come before terminate, while the processes still run. The mark finds them because
    // children inherit VESK_LOG, and each Home has a log path of its own.
    const Kept kept = keptBy(p.processId(), "VESK_LOG=" + env.value("VESK_LOG").toLocal8Bit());
    const double seconds = double(monotonicNs() - t0) / 1e9;
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    // CPU is a share of one core: 50 million ns over 10 s give 0.5 %. Memory goes from kB to MB.
    return {100 * (b.cpuNs - a.cpuNs) / 1e9 / seconds, (b.switches - a.switches) / seconds,
            (b.rssKb + kept.privateKb) / 1024, (b.anonKb + kept.dirtyKb) / 1024, kept.privateKb / 1024};
}

void row(const char* what, double value, const char* unit, const char* floorName, double floor)
{
    // A floor this small prints as almost nothing and would blow the ratio up, so a dash takes its
    // place.
    if (floorName && floor < 1e-3)
        std::printf("%-50s %9.3f %-2s | %-40s %9.3f | ratio     -\n", what, value, unit, floorName, floor);
    else if (floorName)
        std::printf("%-50s %9.3f %-2s | %-40s %9.3f | ratio %6.2f\n", what, value, unit, floorName, floor,
                    value / std::max(floor, 1e-3));
    else
        std::printf("%-50s %9.3f %-2s |\n", what, value, unit);
    std::fflush(stdout);
}

bool wanted(const char* section)
{
    const QString only = qEnvironmentVariable("VESK_BENCH_ONLY");
    // Unset or empty means every section. Names are compared whole, including case and any space
    // after a comma.
    return only.isEmpty() || only.split(',').contains(QLatin1String(section));
}

Desktop::Desktop()
{
    // With -displayfd 1, Xvfb picks a free display itself and writes its number to standard output
    // once it is ready; the loop below waits for that line or for the server's end. -noreset keeps
    // it from starting over when its last client leaves.
    server.start(QStandardPaths::findExecutable("Xvfb"),
                 {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1600x1200x24"});
    while (!server.canReadLine() && server.state() != QProcess::NotRunning) server.waitForReadyRead(1000);
    const QString number = QString::fromUtf8(server.readLine()).trimmed();
    if (number.isEmpty()) qFatal("Xvfb did not start");
    display = ":" + number;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    wm.setProcessEnvironment(env);
    wm.start(QStandardPaths::findExecutable("openbox"), {"--sm-disable"});
    tray.setProcessEnvironment(env);
    tray.start(QStandardPaths::findExecutable("trayer"),
               {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
    QThread::msleep(1500);  // both have taken the screen
}

// Stops the two clients before the server they draw on, waiting for each in turn.
Desktop::~Desktop()
{
    for (QProcess* p : {&tray, &wm, &server}) {
        p->terminate();
        p->waitForFinished();
    }
}

// The folders last as long as this object: QTemporaryDir removes them with it, so it must outlive
// the program started there.
Home::Home()
{
    QDir().mkpath(dir.path() + "/.vesk");
    QDir().mkpath(dir.path() + "/engine");
    QDir().mkpath(dir.path() + "/run");
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks this.
    QFile::setPermissions(dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment Home::environment(const Desktop& desktop) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path());
    env.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
    // An inherited XDG path takes precedence over HOME and would lead a program out of the
    // temporary home.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA", "VESK_TIME_STARTUP"})
        env.remove(name);
    env.insert("VESK_LOG", dir.path() + "/vesk.log");
    env.insert("VESK_ROOT", dir.path() + "/engine");
    env.insert("VESK_FLAVOR", "tromble");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", desktop.display);
    return env;
}

}  // namespace RatioBench
