#pragma once
#include <QString>

// A temporary home folder for one test process: HOME, VESK_LOG and VESK_ROOT
// point into it, VESK_FLAVOR, VESK_DATA and the XDG_ variables are cleared.
namespace TestHome {

void enterFresh();          // called by the test main before QApplication
void leave();               // removes the folder
QString path();             // the home folder
QString dataFolder();       // ~/.vesk
QString logPath();          // VESK_LOG
QString readLog();          // the log file's text so far

// A home past the first run, for tests that start the whole program and read its
// windows: a signed-in `claude` and `uv` in ~/.local/bin (so no needs alert comes
// up at start), and the persona setup already offered (so its window does not).
void pastFirstRun();

// Forgets every once-computed value that depends on the environment or the
// settings (edition, log path, running instances) and destroys the long-lived
// objects made so far (settings store, policy, store, models), newest first.
void resetProcessState();

}  // namespace TestHome
