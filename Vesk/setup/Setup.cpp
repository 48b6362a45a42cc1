/*
 * Looks up the command-line programs the running edition needs, tells the user how to install the
 * ones that are absent, and decides whether work that needs `claude` may start. check() passes
 * wants() through missing() on a pool thread, then returns to the application's thread to post one
 * alert, whose buttons run or copy the install commands. In edition ostrilla a checklist takes the
 * alert's place, and ready() answers from the shared SetupModel, which learns the sign-in through
 * authStatus() and parseAuth(). installGate() has to run first, or openChecklist() has nothing to
 * open.
 */
#include "setup/Setup.h"

#include "agents/Vesk.h"
#include "app/AppName.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/SetupGate.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Proc.h"
#include "platform/Clipboard.h"
#include "platform/Terminal.h"
#include "setup/SetupModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>

namespace Setup {
namespace {

std::function<void()>& checklistOpener()
{
    static std::function<void()> open;
    return open;
}

QString shown() { return AppName::shown(); }

// A path as one word for sh.
QString quoted(const QString& path)
{
    // Between single quotes sh takes everything literally except the quote itself, so each one
    // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    QString out = path;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

void putOnClipboard(const QString& text)
{
    Clipboard::shared().setText(text);
}

}  // namespace

QString claudeInstall() { return QStringLiteral("curl -fsSL https://claude.ai/install.sh | bash"); }
QString uvInstall() { return QStringLiteral("curl -LsSf https://astral.sh/uv/install.sh | sh"); }
QString pythonInstall() { return QStringLiteral("sudo apt-get install python3"); }
QString signInCommand() { return QStringLiteral("claude auth login --claudeai"); }
// SetupModel::answered() compares the reported method with this text; a signed-in account with a
// different method counts as a Console one.
QString planMethod() { return QStringLiteral("claude.ai"); }

Need claudeNeed()
{
    return {QStringLiteral("Claude Code"), shown() + QStringLiteral(" runs your own Claude"), claudeInstall()};
}

Need pythonNeed()
{
    return {QStringLiteral("Python 3"), shown() + QStringLiteral("'s engine is a Python script"), pythonInstall()};
}

Need uvNeed()
{
    return {QStringLiteral("uv"), QStringLiteral("Your agents' tools (Reddit, Hacker News, weather) run with it"),
            uvInstall()};
}

bool found(const QString& name)
{
    // The same path authStatus() hands to its child, so what is found here is what that child can
    // start.
    return found(name, Vesk::path());
}

bool found(const QString& name, const QString& path)
{
    // A slash would let the name reach outside the listed folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return false;
    // Empty entries are skipped: "/usr/bin::/bin" gives two folders. An empty one would otherwise
    // turn into "/name", a lookup in the root folder.
    for (const QString& folder : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QFileInfo file(folder + QLatin1Char('/') + name);
        // Folders usually carry the execute bit too, so isFile() is needed beside it.
        if (file.isFile() && file.isExecutable()) return true;
    }
    return false;
}

Wants wants()
{
    Wants w;
    switch (Flavor::current()) {
    case Flavor::tromble:
        w.claude = true;
        w.uv = true;
        break;
    case Flavor::tavlin:
        // One of these features being on is enough. The break below leaves this loop, not the
        // switch, so uv is still decided afterwards.
        for (Feature f : {Feature::commands, Feature::usage, Feature::history, Feature::guide})
            if (Features::on(f)) {
                w.claude = true;
                break;
            }
        // Goes by the edition's feature list, not by Features::on() as above.
        w.uv = Flavor::tavlinFeatures().contains(Feature::voice);
        break;
    case Flavor::ostrilla:
        break;
    }
    return w;
}

QList<Need> missing(const Wants& wants, const std::function<bool(const QString&)>& present)
{
    // `present` is asked only about wanted programs, so an edition that wants nothing gets an
    // empty list without a lookup.
    QList<Need> needs;
    if (wants.claude && !present(QStringLiteral("claude"))) needs << claudeNeed();
    // Asked even when claude is there: the engine needs it either way.
    if (wants.claude && !present(QStringLiteral("python3"))) needs << pythonNeed();
    if (wants.uv && !present(QStringLiteral("uv"))) needs << uvNeed();
    return needs;
}

Alerts::Alert needsAlert(const QList<Need>& needs)
{
    const bool tavlin = Flavor::current() == Flavor::tavlin;
    // Expects at least one need; check() calls show() only for a list that is not empty.
    const QString count = needs.size() == 1 ? QStringLiteral("one thing")
                                            : QString::number(needs.size()) + QStringLiteral(" things");
    Alerts::Alert a;
    a.message = (tavlin ? QStringLiteral("Vuzeze Zedireri, History and Guide me need ") : shown() + QStringLiteral(" needs "))
        + count + QStringLiteral(" on this computer");
    QStringList blocks;
    for (const Need& n : needs)
        blocks << QStringLiteral("\u2022 ") + n.name + QStringLiteral(": ") + n.why + QStringLiteral(".\n   ") + n.how;
    a.informative = blocks.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nRun the commands in a terminal, then reopen ")
        + shown() + QLatin1Char('.');
    if (tavlin) a.informative += QStringLiteral(" Highlight and lenses work now, without them.");
    bool python = false;
    // Python is recognised by its install command, the same one show() runs for the button. The
    // extra button comes first and shifts the others by one, so a button's index has no fixed
    // meaning.
    for (const Need& n : needs) python = python || n.how == pythonInstall();
    if (python) a.buttons << QStringLiteral("Install Python 3");
    a.buttons << QStringLiteral("Copy Commands") << QStringLiteral("Later");
    return a;
}

QString commandsText(const QList<Need>& needs)
{
    QStringList lines;
    for (const Need& n : needs) lines << n.how;
    return lines.join(QLatin1Char('\n'));
}

void show(const QList<Need>& needs)
{
    // A window of its own: the first-start windows beside it stay usable.
    const Alerts::Alert alert = needsAlert(needs);
    // The handler keeps its own copies of the buttons and needs, so it does not depend on show()'s
    // locals when the answer comes.
    Alerts::shared().post(alert, [buttons = alert.buttons, needs](int chosen) {
        // Matched by text because the positions vary. value() gives an empty string for an index
        // outside the list, which then does nothing, just like "Later".
        const QString button = buttons.value(chosen);
        // When this fails, runInTerminal() has already put the command on the clipboard, as the
        // note tells the user.
        if (button == QLatin1String("Install Python 3") && !runInTerminal(pythonInstall()))
            Alerts::shared().post({QStringLiteral("No terminal found"), noTerminalNote(), {QStringLiteral("OK")}}, [](int) {});
        else if (button == QLatin1String("Copy Commands")) putOnClipboard(commandsText(needs));
    });
}

void allSet()
{
    Alerts::shared().post({shown() + QStringLiteral(" has everything it needs"),
                           QStringLiteral("Claude Code, Python 3 and uv are all on this computer."),
                           {QStringLiteral("OK")}},
                          [](int) {});
}

void check(bool force)
{
    if (Flavor::current() == Flavor::ostrilla) {
        if (force) openChecklist();
        return;
    }
    const Wants w = wants();
    // Reads as null once the application object is gone; the worker then drops its result.
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    // The folders are read off the main thread; the answer comes back to it.
    QThreadPool::globalInstance()->start([w, force, app] {
        const QList<Need> needs = missing(w, [](const QString& name) { return found(name); });
        if (!app) return;
        QMetaObject::invokeMethod(
            app.data(),
            [needs, force] {
                // An unforced check that finds nothing missing stays silent.
                if (!needs.isEmpty()) show(needs);
                else if (force) allSet();
            },
            Qt::QueuedConnection);
    });
}

bool ready()
{
    if (Flavor::current() != Flavor::ostrilla) return true;
    SetupModel& model = SetupModel::shared();
    // The program is looked up again on each request, so an install or removal counts at once; the
    // sign-in is only the last known answer.
    model.setClaude(found(QStringLiteral("claude")));
    // Only a known "signed out" refuses; a sign-in not yet asked about passes. So a first request
    // can go through on an unknown state, and the next is refused if the answer was no.
    if (model.claude() && model.signedIn() != std::optional<bool>(false) && !model.console()) {
        // This request goes ahead on what is known; the fresh answer serves the next.
        model.checkSignIn({});
        return true;
    }
    openChecklist();
    // Asked on refusal too, so a sign-in made since then can let a later request through.
    model.checkSignIn({});
    return false;
}

void installGate(std::function<void()> open)
{
    // Stored before the gate goes in, so that the first refusal already has a window to open.
    checklistOpener() = std::move(open);
    SetupGate::install([] { return ready(); });
}

void openChecklist()
{
    // Calling an empty std::function throws, hence the test for the time before installGate().
    if (checklistOpener()) checklistOpener()();
}

std::optional<Auth> parseAuth(const QByteArray& output)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    Auth a;
    const QJsonValue loggedIn = o.value(QStringLiteral("loggedIn"));
    // Only a JSON true counts: a missing "loggedIn", or the string "true", reads as signed out.
    a.loggedIn = loggedIn.isBool() && loggedIn.toBool();
    const QJsonValue method = o.value(QStringLiteral("authMethod"));
    if (method.isString()) a.method = method.toString();
    // Plan and email stay unset when absent or not strings, and accountLine() then leaves them
    // out.
    const QJsonValue plan = o.value(QStringLiteral("subscriptionType"));
    if (plan.isString()) a.plan = plan.toString();
    const QJsonValue email = o.value(QStringLiteral("email"));
    if (email.isString()) a.email = email.toString();
    return a;
}

void authStatus(std::function<void(std::optional<Auth>)> done, int timeoutMs)
{
    ProcOptions options;
    // /usr/bin/env looks `claude` up in this PATH.
    options.env.insert(QStringLiteral("PATH"), Vesk::path());
    options.dropErr = true;
    options.rawOut = true;
    options.timeoutMs = timeoutMs;
    // At most 1 MiB of output; beyond that the result is marked `over` and counts as no answer.
    options.out = ProcBound{1024 * 1024, ProcBound::Keep::cap};
    Proc::start(QStringLiteral("/usr/bin/env"),
                {QStringLiteral("claude"), QStringLiteral("auth"), QStringLiteral("status"), QStringLiteral("--json")},
                options, [done = std::move(done)](const ProcResult& r) {
                    // Past the time limit, or cut off, there is no answer.
                    if (!r.started || r.timedOut || r.over) return done(std::nullopt);
                    // The exit code is not looked at, only whether the output parses. If env
                    // cannot find `claude`, its output is empty and parseAuth() gives nothing.
                    done(parseAuth(r.outBytes));
                });
}

QString scriptName()
{
    // Four hex digits keep scripts apart: a UUID starting 3f2a gives "Quindle setup 3F2A.command".
    // The spaces in the name are why runInTerminal() quotes the path.
    return QStringLiteral("Quindle setup ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper()
        + QStringLiteral(".command");
}

QByteArray script(const QString& command)
{
    // The folders of Vesk::path() go before the terminal's own PATH, which bash fills in when the
    // script runs. The command is echoed first so the user sees what runs.
    const QStringList lines{
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("export PATH=\"") + Vesk::path() + QStringLiteral(":$PATH\""),
        QStringLiteral("echo '$ ") + command + QLatin1Char('\''),
        command,
        QStringLiteral("echo"),
        QStringLiteral("echo 'Done. Close this window and go back to ") + shown() + QStringLiteral(".'"),
    };
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QString noTerminalNote()
{
    return QStringLiteral("No terminal program was found, so the command is on the clipboard: open a terminal, "
                          "paste it and press Return.");
}

bool runInTerminal(const QString& command)
{
    // A temporary folder that does not exist reads as empty: never the root folder.
    const QString folder = QDir::tempPath();
    const QString path = folder + QLatin1Char('/') + scriptName();
    // 0755 from the start: the terminal's shell runs it as a program.
    if (folder.isEmpty() || !Files::writeAtomic(path, script(command), 0755)) {
        putOnClipboard(command);
        return false;
    }
    QString why;
    if (!Terminal::shared().run(quoted(path), &why)) {
        Log::line(QStringLiteral("setup: no terminal started (") + why + QStringLiteral("), the command is on the clipboard"));
        // Nothing will run the script: it is not left behind.
        QFile::remove(path);
        putOnClipboard(command);
        return false;
    }
    // True means that a terminal started, not that the command worked. The script stays in the
    // temporary folder, since the terminal may not have read it yet.
    return true;
}

}  // namespace Setup
