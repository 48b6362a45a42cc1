#pragma once
class QObject;
class QString;

// Ends the program on SIGTERM, SIGINT and SIGHUP as its Quit does: the event loop
// returns and everything is torn down in order, so the running-instance file and
// the instance socket go with it. The handler only writes the signal's number to a
// pipe; the main thread reads it and quits.
namespace QuitSignals {
// Catches the signals from the first moment of the program; one that comes before
// `install` is acted on once the main loop runs.
void catchEarly();
// Watches while `owner` lives.
void install(QObject* owner);
// Ends the program as a signal does, logging what asked ("Quit" for the menus' Quit
// and its key): every way out leaves its line in the log.
void quit(const QString& by);
}
