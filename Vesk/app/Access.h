#pragma once
#include <QString>
#include <functional>

class QTimer;

// Work that must wait until the desktop lets this program read and drive other
// applications (the accessibility permission). Main thread only.
namespace Access {

// Runs `work` now when the permission is granted, else once it is: when the
// desktop announces the grant (or, on one that does not, a 2 s poll sees it) every
// queued closure runs in the order queued.
void whenTrusted(std::function<void()> work);

// The permission's name in every text and log line. Read afresh at every use.
QString label();

// The poll's timer while one runs (nullptr otherwise), and its tick, for tests.
QTimer* trustTimer();
int pendingCount();
void tick();

}  // namespace Access
