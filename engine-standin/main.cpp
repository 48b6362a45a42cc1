// Plays the outside engine program `<engine root>/bin/vesk` for tests and demos.
//
// Every call is appended to "<engine root>/calls.jsonl" as one JSON object:
// "args" (the arguments, subcommand first), "env" (PATH, VESK_CLAUDE and
// VESK_DATA when set), "stdin" (what came on standard input, when it was read),
// "context" (the text of the --context file, when readable), "pid" and "cwd".
// Lines received by the line-protocol subcommands (live, warm) are appended to
// "<engine root>/lines.jsonl" as {"pid", "subcommand", "line", "context"}.
//
// What each subcommand answers comes from "<engine root>/script.json": an object
// keyed by subcommand, with "default" applying to every one. A subcommand's value
// is an answer object, or an array of them for its first, second... call (the
// last one repeats). Answer keys, all optional:
//   "stdout", "stderr"   texts; "{path}" and "{id}" stand for the run folder and run id
//   "stdoutBase64"       raw bytes printed instead of "stdout" (for output that is not UTF-8)
//   "stderrBase64"       the same for "stderr"
//   "flood"              {"stdout": bytes, "stderr": bytes}: filler written between the
//                        scripted stdout and stderr, -1 for without end; lines of 16
//                        bytes, each its own offset in the stream in 15 digits
//   "exit"               exit status (0)
//   "delay"              seconds to wait before answering (warm: before "ready";
//                        live: before each turn's answer)
//   "gate"               a path: the answer waits until that file exists
//   "working"            seconds the run stays "working" after the answer, finished
//                        by a background process
//   "hold"               true: the run's own process stays after its answer, the run
//                        "working", until its status says otherwise (a stop)
//   "children"           shell command lines started in the background before the
//                        answer, in the run's own group ("sleep 300", "yes > /dev/null")
//   "leave"              stop: true leaves the agent's runs as they are
//   "folder"             false: make no run folder
//   "id"                 the run id to use instead of the start time
//   "input", "result", "session", "status"   input.md, result.md, session_id, final status
//   "events"             lines of events.jsonl (objects, or texts written as they are)
//   "meta"               the meta.json object
//   "files"              more run-folder files, name to text ("satellite", "watch", ...)
//   "ready"              warm's ready line ("ready")
//   "request"            warm: false ends the process after its ready line, taking no request
//   "announce"           warm: the line printed once the run has started ("{path} working");
//                        with "folder" false, none unless scripted, and the process
//                        ends after taking the request
//   "tools", "deltas"    live: tool names announced, then the answer's text pieces
//   "isError"            live: the result event's "is_error"
//   "stop"               live: true ends the process after the turn's text, before its result and end
//   "verbs"              checklist: answers per verb (see Checklist.h)
//
// "mission-init" also writes a persona.md into a saved mission's folder that has
// none, as the engine prepares it, so the program lists the mission.
//
// "--install <root>" (before any subcommand, and not recorded) lays out an engine
// root for a demo: see Install.h.
//
// Arguments that stand by position (agent, run id, text) are taken by position,
// so a text that begins with "--" stays text; options follow as flag-value pairs.
// The subcommands and how many positional arguments each takes are the table in
// Commands.cpp; a subcommand the table lacks is answered as its script says, or
// refused when the script has no entry of its own for it.

#include "Call.h"
#include "Commands.h"
#include "Install.h"
#include "Io.h"
#include "Script.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (argc >= 2 && QByteArray(argv[1]) == "--install")
        return install(argc >= 3 ? QFile::decodeName(argv[2]) : QString(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    Call call;
    call.root = rootFrom(argv[0]);
    call.data = dataFolder();
    for (int i = 1; i < argc; ++i) call.args << QString::fromUtf8(argv[i]);
    call.sub = call.args.value(0);
    const Subcommand* known = subcommand(call.sub);

    call.answer = answerFor(call.root, call.sub, &call.scripted);  // before this call is recorded
    // --context is looked for after the positional arguments, which may read like a flag.
    record(call, !(known && known->lineProtocol), known ? 1 + std::max(known->fixed, 0) : 1);

    if (call.sub.isEmpty()) fail(2, QStringLiteral("usage: vesk <subcommand> [arguments]"));
    if (known) {
        if (known->fixed != ownArguments) parse(call, known->fixed, known->optional);
        return known->run(call);
    }
    // Other subsystems' subcommands: whatever their script says.
    if (call.scripted) return answer(call, nullptr);
    fail(2, QStringLiteral("vesk: unknown subcommand %1").arg(call.sub));
}
