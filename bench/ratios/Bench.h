#pragma once
// What the ratios' sections share: the sample data, a private desktop (Xvfb,
// openbox, a tray host), a fresh home per start, a process's readings, and the
// table's rows.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace RatioBench {

// How long an idle window is measured, in seconds (VESK_IDLE_SECONDS).
inline int idleSeconds = 10;

// Plain system calls: 300 x 1000 runs are 2.4 million files.
void writeFile(const std::string& path, const char* bytes);
void makeDir(const std::string& path);
// `runs` runs in <agent>/runs (the last working when `oneWorking`); `seed` varies the reports.
void writeRuns(const std::string& agent, int seed, int runs, bool oneWorking);
// `missions` missions of `runs` runs each, as the engine leaves them, in <data>/agents.
void buildData(const QString& data, int missions, int runs, bool oneWorking);

// A private desktop: Xvfb, openbox and a tray host.
struct Desktop {
    QProcess server, wm, tray;
    QString display;
    Desktop();
    ~Desktop();
};

// A fresh home for one program start.
struct Home {
    QTemporaryDir dir;
    Home();
    QString data() const { return dir.path() + "/.vesk"; }
    QProcessEnvironment environment(const Desktop& desktop) const;
};

struct Usage {
    double cpuTicks = 0;
    double cpuNs = 0;  // of all its threads, to the nanosecond: ticks are too coarse for idle
    double switches = 0;
    double rssKb = 0;
    double anonKb = 0;  // what is the process's own: not the shared libraries' pages
};

struct Idle {
    double cpuPercent = 0;
    double wakeups = 0;
    double rssMb = 0;   // the program's, and what the processes it keeps hold of their own
    double anonMb = 0;
    double keptMb = 0;  // of it, the processes it keeps (children, the group watcher)
};

Usage usageOf(qint64 pid);
// What the processes a program keeps hold of their own (Private_Clean and
// Private_Dirty, in kB; anonymous: Private_Dirty): every process but the
// program started with its environment's `mark` ("VESK_LOG=<its log>"), its
// children and its group watcher, which is no child of it.
struct Kept {
    double privateKb = 0;
    double dirtyKb = 0;
};
Kept keptBy(qint64 program, const QByteArray& mark);
// Waits at least `minMs`, then until the process has used under 2 % of a core for
// two seconds (its start-up and background reads done), at most `maxMs`.
void settleQuiet(qint64 pid, int minMs, int maxMs);
// Starts `program`, lets it settle, then measures `idleSeconds`.
Idle idleOf(const QString& program, const QStringList& args, const QProcessEnvironment& env, int settleMs,
            int maxSettleMs = 0);

// One row of the table: the figure, and its floor with the ratio when there is one.
void row(const char* what, double value, const char* unit, const char* floorName, double floor);
// Whether VESK_BENCH_ONLY asks for `section` (or names none).
bool wanted(const char* section);

}  // namespace RatioBench
