#include "Commands.h"

#include "Call.h"
#include "Checklist.h"
#include "Io.h"
#include "Live.h"
#include "Runs.h"
#include "Script.h"

#include <QFileInfo>
#include <QList>

namespace {

// run, follow, pull and board: make the run folder, print its path.
int runStarting(const Call& call, Run& run, const QString& image = {})
{
    if (call.answer.value(QStringLiteral("folder")).toBool(true)) {
        startRun(call, run, image);
        startChildren(call);
        const bool hold = call.answer.value(QStringLiteral("hold")).toBool();
        if (!hold) carryOut(call, run);
        const int status = answer(call, &run, QStringLiteral("{path}"));
        if (hold) holdWhileWorking(run);
        return status;
    }
    return answer(call, nullptr);
}

void takeOptionsAsFiles(const Call& call, Run& run)
{
    for (const char* file : {"kind", "round", "model"})
        run.startFiles.insert(QLatin1String(file), option(call, (QByteArray("--") + file).constData()));
}

// run <agent> <text> [--kind k] [--round r] [--model m] [--image file] ...
int runCommand(Call& call)
{
    Run run(call.positional.at(0), call.positional.at(1));
    takeOptionsAsFiles(call, run);
    return runStarting(call, run, option(call, "--image"));
}

// follow <run id> <text> ...: a new run of the same agent resuming the earlier run's session.
int follow(Call& call)
{
    QString agent;
    const auto earlier = findRun(call, call.positional.at(0), &agent);
    if (!earlier) fail(1, QStringLiteral("vesk follow: no run %1").arg(call.positional.at(0)));
    const QString resume = readText(*earlier + QStringLiteral("/session_id")).value_or(QString()).trimmed();
    Run run(agent, call.positional.at(1), resume);
    run.startFiles.insert(QStringLiteral("resume"), resume);
    takeOptionsAsFiles(call, run);
    return runStarting(call, run, option(call, "--image"));
}

// pull <agent> [--model m]
int pull(Call& call)
{
    Run run(call.positional.at(0), QStringLiteral("Pull for the mission."));
    run.startFiles.insert(QStringLiteral("kind"), QStringLiteral("pull"));
    run.startFiles.insert(QStringLiteral("model"), option(call, "--model"));
    return runStarting(call, run);
}

// board [--agenda text] [--with a,b] [--model m]: a meeting, run by the assistant "chat".
int board(Call& call)
{
    const QString agenda = option(call, "--agenda");
    Run run(QStringLiteral("chat"), agenda.isEmpty() ? QStringLiteral("Meeting.") : agenda);
    run.startFiles.insert(QStringLiteral("kind"), QStringLiteral("board"));
    run.startFiles.insert(QStringLiteral("agenda"), agenda);
    run.startFiles.insert(QStringLiteral("attendees"), option(call, "--with").split(QLatin1Char(','), Qt::SkipEmptyParts).join(QStringLiteral(", ")));
    run.startFiles.insert(QStringLiteral("model"), option(call, "--model"));
    return runStarting(call, run);
}

int stop(Call& call)
{
    if (!call.answer.value(QStringLiteral("leave")).toBool()) stopAgent(call, call.positional.at(0));
    return answer(call, nullptr);
}

int decide(Call& call)
{
    return answer(call, nullptr, QStringLiteral("Decided: ") + call.positional.at(1));
}

int plain(Call& call) { return answer(call, nullptr); }
// Prepares a saved mission's folder as the engine does: a persona the program lists it by.
int missionInit(Call& call)
{
    const QString name = call.positional.value(0);
    const QString dir = call.data + QStringLiteral("/agents/") + name;
    if (safeName(name) && QFileInfo(dir + QStringLiteral("/mission.json")).isFile()
        && !QFileInfo::exists(dir + QStringLiteral("/persona.md")))
        put(dir, QStringLiteral("persona.md"), (QStringLiteral("# ") + name + QStringLiteral("\n\n> A mission.\n")).toUtf8());
    return answer(call, nullptr);
}
int emptyObject(Call& call) { return answer(call, nullptr, QStringLiteral("{}")); }
int emptyList(Call& call) { return answer(call, nullptr, QStringLiteral("[]")); }
// toolbox: the agents' tools as its script's "stdout" says, none unless told;
// toolbox set <agent> <tool> on|off: prints nothing.
int toolbox(Call& call)
{
    if (call.positional.value(0) == QLatin1String("set")) return answer(call, nullptr);
    return answer(call, nullptr, QStringLiteral("{\"agents\":[]}"));
}

// usps-keys status: no keys stored unless told; set: stored, in the engine's
// own spacing; remove: prints nothing. What came on standard input is recorded.
int uspsKeys(Call& call)
{
    const QString verb = call.positional.value(0);
    if (verb == QLatin1String("status")) return answer(call, nullptr, QStringLiteral("{\"saved\": false}"));
    if (verb == QLatin1String("set")) return answer(call, nullptr, QStringLiteral("{\"saved\": true}"));
    return answer(call, nullptr);
}

const QList<Subcommand>& table()
{
    static const QList<Subcommand> t{
        {"run", 2, 0, false, runCommand},
        {"follow", 2, 0, false, follow},
        {"pull", 1, 0, false, pull},
        {"board", 0, 1, false, board},
        {"stop", 1, 0, false, stop},
        {"mission-init", 1, 0, false, missionInit},
        {"decide", 2, 0, false, decide},
        {"draft-mission", 1, 0, false, emptyObject},
        {"plugins", 0, 0, false, emptyList},
        {"limits", 0, 0, false, plain},
        {"usage", 1, 0, false, plain},
        {"stats", 1, 0, false, plain},
        {"toolbox", 0, 4, false, toolbox},
        {"usps-keys", 1, 0, false, uspsKeys},
        {"live", 1, 0, true, live},
        {"warm", 1, 0, true, warm},
        {"checklist", ownArguments, 0, false, checklist},
    };
    return t;
}

}  // namespace

const Subcommand* subcommand(const QString& name)
{
    for (const Subcommand& s : table())
        if (name == QLatin1String(s.name)) return &s;
    return nullptr;
}
