#pragma once
class QObject;

// Ends the program on SIGTERM, SIGINT and SIGHUP as its Quit does: the event loop
// returns and everything is torn down in order, so the running-instance file and
// the instance socket go with it. The handler only writes the signal's number to a
// pipe; the main thread reads it and quits.
namespace QuitSignals {
// Watches while `owner` lives.
void install(QObject* owner);
}
