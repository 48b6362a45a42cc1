#pragma once
#include <QtGlobal>

// What the children that end with us started must not outlive a program that
// is killed outright (SIGKILL, a crash): such a program cleans nothing up, and
// the kernel's death signal reaches only each group's leader, not what the
// leader started. So a small watcher process "vesk-groups", started on first
// use, holds the one end of a socket whose other end only this program holds;
// it is told of each process group as it begins and ends. When the socket
// closes, the program is gone: the watcher sends SIGTERM to every group still
// listed, then SIGKILL to what is left after the grace, and ends.
//
// The watcher is the program started again with a flag that runs only the
// watcher (before main), so it holds what loading the program takes and none
// of the program's data; it does nothing but read, signal and sleep, allocating
// nothing. It keeps no descriptor of ours but its socket, sits in a session of
// its own, out of reach of a terminal's signals, and is no child of ours (it
// is forked twice), so the program's children are only its own. When it ends
// while the program runs (killed), the program hears its end of the socket
// close on the main thread and starts another with the whole list.
namespace GroupWatch {

// Starts the watcher unless it runs: called before the first child starts, so
// that no child is ever without one (forking the program takes a while).
void prepare();
// A group to end if the program dies; from any thread.
void add(qint64 group);
// The group has been ended (or is being ended) by the program itself.
void remove(qint64 group);
// The watcher's pid, or 0 before the first group; for tests.
qint64 watcher();
// Bytes sent to the watcher it has not read yet (-1 without a watcher); for tests.
qint64 unread();
// How long the watcher waits between a group's SIGTERM and its SIGKILL.
constexpr int graceMs = 2000;

}  // namespace GroupWatch
