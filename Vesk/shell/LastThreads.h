#pragma once
#include <sys/types.h>
#include <vector>

// The process's last moments. Qt's threads are waited for but not joined: one that
// has said it is done is still on its way out (its thread data is freed after), and
// the D-Bus connection's thread is only stopped by a static's destructor, after main
// has returned. At exit the program waits until they are gone, so the work that runs
// last (the leak checker, which stops every thread to read its stack) finds no thread
// halfway out, holding memory that only its stack points to.
namespace LastThreads {

// Called first thing in main: the wait then runs after the exit work registered
// later, the libraries' own ends among it.
void waitAtExit();

// Waits, at most `boundMs`, for the threads `ids` to have ended, to their last
// thread-local destructor. False when some is still there.
bool ended(const std::vector<pid_t>& ids, int boundMs);

}  // namespace LastThreads
