/*
 * Plays the two subcommands that talk over standard input, one JSON request per line. warm()
 * announces itself, serves at most one request and ends; live() serves turn after turn in one
 * session until its input ends. Both take requests from nextRequest(), which logs what it reads to
 * lines.jsonl, and both bracket a run with startRun and finishRun. The script's answer sets the
 * delays, the texts and the exit status.
 */
#include "Live.h"

#include "Call.h"
#include "Io.h"
#include "Runs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <optional>
#include <unistd.h>

namespace {

// Goes straight to descriptor 1 without a buffer, so the reader gets each event when it happens,
// even if the process then sleeps or exits.
void emitLine(const QJsonObject& event)
{
    writeAll(1, QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
}

// Reads a request line, recording every line received; the empty optional at the end of input.
std::optional<QJsonObject> nextRequest(const Call& call, QFile& in)
{
    while (true) {
        const QByteArray line = in.readLine();
        // Only the end of input gives an empty result, since a blank line still holds its line
        // feed.
        if (line.isEmpty()) return std::nullopt;
        const QByteArray body = line.endsWith('\n') ? line.chopped(1) : line;
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        QJsonObject entry{{"pid", qint64(::getpid())}, {"subcommand", call.sub}, {"line", QString::fromUtf8(body)}};
        if (const auto context = readText(request.value(QStringLiteral("context")).toString())) entry.insert(QStringLiteral("context"), *context);
        appendLine(call.root + QStringLiteral("/lines.jsonl"), entry);
        // A line that is not a JSON object with a text under "text" is logged and passed over, so
        // it starts no run.
        if (request.value(QStringLiteral("text")).isString()) return request;
    }
}

}  // namespace

int warm(Call& call)
{
    // The delay comes before the ready line, so a script can play an engine that is slow to start.
    sleepSeconds(number(call, "delay"));
    writeAll(1, text(call, "ready", QStringLiteral("ready")).toUtf8() + '\n');
    // With "request" false the process exits right after the ready line and reads no input.
    if (!call.answer.value(QStringLiteral("request")).toBool(true)) return call.answer.value(QStringLiteral("exit")).toInt(0);
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    // One request in the life of the process; the end of input ends it.
    if (const auto request = nextRequest(call, in)) {
        Run run(call.positional.at(0), request->value(QStringLiteral("text")).toString(), option(call, "--resume"));
        run.startFiles.insert(QStringLiteral("resume"), option(call, "--resume"));
        const bool folder = call.answer.value(QStringLiteral("folder")).toBool(true);
        if (folder) startRun(call, run, request->value(QStringLiteral("image")).toString());
        // Without a run folder there is no path to announce, so the default is then empty and
        // nothing is printed; a scripted "announce" is printed in both cases, with {path} and {id}
        // filled in.
        const QString announce = text(call, "announce", folder ? QStringLiteral("{path} working") : QString());
        if (!announce.isEmpty())
            writeAll(1, QString(announce).replace(QStringLiteral("{path}"), run.dir).replace(QStringLiteral("{id}"), run.id).toUtf8() + '\n');
        if (!folder) return call.answer.value(QStringLiteral("exit")).toInt(0);
        sleepSeconds(number(call, "working"));
        finishRun(call, run);
        // Reads on until the caller closes the input, so the process outlives its finished run.
        // These lines are neither answered nor logged.
        while (!in.readLine().isEmpty()) {}
    }
    return call.answer.value(QStringLiteral("exit")).toInt(0);
}

int live(Call& call)
{
    // Settled once, before the loop, so all turns of this process report the same session:
    // --resume first, then the script's "session", else a fresh random one.
    const QString session = option(call, "--resume").isEmpty()
        ? text(call, "session", QStringLiteral("standin-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        : option(call, "--resume");
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    while (const auto request = nextRequest(call, in)) {
        Run run(call.positional.at(0), request->value(QStringLiteral("text")).toString(), session);
        run.startFiles.insert(QStringLiteral("kind"), option(call, "--kind"));
        run.startFiles.insert(QStringLiteral("model"), option(call, "--model"));
        startRun(call, run, request->value(QStringLiteral("image")).toString());
        // Names the run before the delay and the gate, so a caller knows which turn it is waiting
        // for while that turn is held open.
        emitLine({{"type", "vesk"}, {"turn", run.id}});
        sleepSeconds(number(call, "delay"));
        // Each request's answer waits for the gate, so a test can hold a turn open.
        if (call.answer.contains(QStringLiteral("gate"))) waitForFile(text(call, "gate"));
        for (const QJsonValue& tool : call.answer.value(QStringLiteral("tools")).toArray())
            emitLine({{"type", "stream_event"},
                      {"event", QJsonObject{{"type", "content_block_start"},
                                            {"content_block", QJsonObject{{"type", "tool_use"}, {"name", tool.toString()}}}}}});
        // Without "deltas" the whole result goes out as a single piece. An empty "deltas" list is
        // different: it sends no text at all.
        const QJsonArray deltas = call.answer.contains(QStringLiteral("deltas")) ? call.answer.value(QStringLiteral("deltas")).toArray()
                                                                                 : QJsonArray{resultOf(call, run)};
        for (const QJsonValue& delta : deltas)
            emitLine({{"type", "stream_event"},
                      {"event", QJsonObject{{"type", "content_block_delta"}, {"delta", QJsonObject{{"text", delta.toString()}}}}}});
        // An engine that dies in the middle of a turn.
        if (call.answer.value(QStringLiteral("stop")).toBool()) return call.answer.value(QStringLiteral("exit")).toInt(0);
        // The run is finished before the closing events go out, so a caller that acts on "result"
        // or "done" does so after finishRun has returned.
        finishRun(call, run);
        emitLine({{"type", "result"}, {"session_id", session}, {"is_error", call.answer.value(QStringLiteral("isError")).toBool()}});
        emitLine({{"type", "vesk"}, {"done", run.id}});
    }
    return call.answer.value(QStringLiteral("exit")).toInt(0);
}
