// setup/: what the program needs before it runs: the needs check and run gate, the
// setup checklist, the welcome window, and the persona's setup wizard.

#pragma once
#include "platform/Alerts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// What the program needs on this computer before it can run Claude: the
// start-up needs check, the run gate, the sign-in question put to `claude`,
// and install commands handed to a terminal in a small script.
namespace Setup {

// One missing program, as the needs alert lists it.
struct Need {
    QString name;
    QString why;  // what the program needs it for
    QString how;  // the shell command that installs it
    bool operator==(const Need&) const = default;
};

// The `claude` program's answer to "auth status --json".
struct Auth {
    bool loggedIn = false;
    QString method;  // empty when not reported
    std::optional<QString> plan;
    std::optional<QString> email;
    bool operator==(const Auth&) const = default;
};

// The configuration values, in one place.
QString claudeInstall();   // the Claude Code install command
QString uvInstall();       // the uv install command
QString pythonInstall();   // the Python 3 install command
QString signInCommand();   // signing in with a Claude plan
QString planMethod();      // the sign-in method that stands for a Claude plan
constexpr int authTimeoutMs = 20000;

Need claudeNeed();
Need pythonNeed();
Need uvNeed();

// Whether an executable file of that name lies in one of the folders of `path`
// (colon-separated; the children's PATH when not given).
bool found(const QString& name);
bool found(const QString& name, const QString& path);

// Which programs the running edition needs looked for.
struct Wants {
    bool claude = false;
    bool uv = false;
};
Wants wants();
// The needs that are missing, in the order they are listed.
QList<Need> missing(const Wants& wants, const std::function<bool(const QString&)>& present);
// The needs alert for that list, and the text "Copy Commands" puts on the clipboard.
Alerts::Alert needsAlert(const QList<Need>& needs);
QString commandsText(const QList<Need>& needs);
// Shows the needs alert and acts on the button chosen.
void show(const QList<Need>& needs);
// The alert of a forced check that found nothing missing.
void allSet();

// The start-up check: looks for what is missing off the main thread, then
// shows one alert (nothing in edition ostrilla, which opens the checklist
// when forced).
void check(bool force);

// The run gate: whether Claude-bound work may start now. In edition ostrilla
// a missing, signed-out or Console sign-in refuses and opens the checklist.
bool ready();
// Installs `ready` as the program's setup gate; `openChecklist` brings the
// setup checklist window forward.
void installGate(std::function<void()> openChecklist);
void openChecklist();

// The sign-in state from `claude auth status --json`, asked as a child process
// with PATH set to the children's PATH; `done` gets nothing when the program
// cannot run, says nothing usable or passes the time limit. Main thread.
void authStatus(std::function<void(std::optional<Auth>)> done, int timeoutMs = authTimeoutMs);
std::optional<Auth> parseAuth(const QByteArray& output);

// Runs one shell command in a new terminal window through a script file in
// the temporary folder; when that cannot be done, the command goes on the
// clipboard and the answer is false, so the caller can say so. Main thread.
bool runInTerminal(const QString& command);
// What the user is told when no terminal started.
QString noTerminalNote();
// The script's bytes for a command.
QByteArray script(const QString& command);
// The script's file name pattern: "Quindle setup XXXX.command".
QString scriptName();

}  // namespace Setup
