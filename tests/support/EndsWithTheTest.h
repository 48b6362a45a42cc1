#pragma once
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

// A process the test starts ends with the test, even when the test itself is killed (a
// runner's time limit): left running, it would load the machine for every test after it.
// Start it from the thread that lives as long as the test: the signal comes when that
// thread ends.
inline void endsWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}
