/*
 * Starts copies of the bench's own executable that do nothing but spin, so that a section can be
 * timed on loaded cores. loadWanted gives the count, a Load keeps that many processes for its
 * lifetime, and each runs busyLoop.
 */
#include "ratios/Load.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace RatioBench {

int loadWanted()
{
    const int asked = qEnvironmentVariableIntValue("VESK_BENCH_LOAD");
    if (asked <= 0) return 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores in the affinity mask, not the machine's: held to 2 cores, a request for 10
    // gives 4. A failed call counts as one core.
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    const int most = 2 * std::max(cores, 1);
    if (asked > most) std::fprintf(stderr, "ratios: VESK_BENCH_LOAD=%d is more than twice the %d cores; %d instead\n", asked, cores, most);
    return std::min(asked, most);
}

Load::Load(int count)
{
    const QString self = QCoreApplication::applicationFilePath();
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(self, {"--busy"});
        if (!p->waitForStarted()) qFatal("cannot start a busy loop");
        m_busy.push_back(std::move(p));
    }
}

Load::~Load()
{
    for (auto& p : m_busy) p->kill();
    for (auto& p : m_busy) p->waitForFinished();
}

int busyLoop()
{
    // Gone with the bench, even when it is killed.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before prctl took effect sends no death signal, so the parent is
    // compared again.
    if (getppid() != parent) return 0;
    const time_t end = std::time(nullptr) + 3600;
    volatile unsigned long spin = 0;
    for (;;) {
        for (int i = 0; i < 10000000; ++i) spin = spin + 1;
        if (std::time(nullptr) > end || getppid() != parent) return 0;
    }
}

}  // namespace RatioBench
