/*
 * Keeps a run as a folder of small files and moves it from start to finish. startRun claims the
 * folder, fills in run.id and run.dir and writes the starting files; finishRun adds the results,
 * and carryOut picks whether that happens here or in a forked child. The status file is what
 * separate processes share, so a stop takes effect by rewriting one word. startRun has to come
 * first, since finishRun, carryOut and holdWhileWorking work in run.dir.
 */
#include "Runs.h"

#include "Call.h"
#include "Io.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString runStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Claims a new folder under the agent's runs; a second run in the same second gets "-2", "-3"...
void makeFolder(const Call& call, Run& run)
{
    if (!safeName(run.agent)) fail(2, QStringLiteral("vesk %1: bad agent name").arg(call.sub));
    const QString runs = call.data + QStringLiteral("/agents/") + run.agent + QStringLiteral("/runs");
    if (!QDir().mkpath(runs)) fail(1, QStringLiteral("vesk: cannot create %1").arg(runs));
    const QString base = text(call, "id", runStamp());
    if (!safeName(base)) fail(2, QStringLiteral("vesk-standin: bad scripted id"));
    for (int n = 1; n < 1000; ++n) {
        const QString id = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        const QString dir = runs + QLatin1Char('/') + id;
        // mkdir tests for the name and claims it in one step, so two processes racing for it
        // cannot both win.
        if (::mkdir(QFile::encodeName(dir).constData(), 0755) == 0) {
            run.id = id;
            run.dir = dir;
            return;
        }
        // A taken name is worth another number; an error such as a missing permission would repeat
        // for each one.
        if (errno != EEXIST) break;
    }
    fail(1, QStringLiteral("vesk: cannot create a run folder in %1").arg(runs));
}

QByteArray eventsOf(const Call& call, const Run& run, const QString& result)
{
    QJsonArray lines = call.answer.value(QStringLiteral("events")).toArray();
    // Tests for the key, not its content, so a scripted empty list gives an empty events.jsonl
    // instead of the three default lines.
    if (!call.answer.contains(QStringLiteral("events"))) {
        QString model = run.startFiles.value(QStringLiteral("model"));
        if (model.isEmpty()) model = QStringLiteral("standin-model");
        lines = {QJsonObject{{"type", "system"}, {"subtype", "init"}, {"model", model}, {"session_id", run.session}},
                 QJsonObject{{"type", "assistant"}, {"message", QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", result}}}}}}},
                 QJsonObject{{"type", "result"}, {"subtype", "success"}, {"is_error", false}, {"result", result}, {"session_id", run.session}}};
    }
    QByteArray events;
    // A text goes out unparsed, so a script can place a broken line; other values pass through
    // toObject, which turns a number or an array into {}.
    for (const QJsonValue& line : lines)
        events += (line.isString() ? line.toString().toUtf8() : QJsonDocument(line.toObject()).toJson(QJsonDocument::Compact)) + '\n';
    return events;
}

}  // namespace

void startRun(const Call& call, Run& run, const QString& image)
{
    makeFolder(call, run);
    if (run.session.isEmpty()) run.session = text(call, "session", QStringLiteral("standin-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    put(run.dir, QStringLiteral("status"), "working");
    // A scripted pid stands from the start: a reader between this and the end of
    // the call would otherwise see this short-lived process as the run's and call it dead.
    const QString pid = call.answer.value(QStringLiteral("files")).toObject().value(QStringLiteral("pid")).toString();
    put(run.dir, QStringLiteral("pid"), pid.isEmpty() ? QByteArray::number(::getpid()) : pid.toUtf8());
    for (auto it = run.startFiles.begin(); it != run.startFiles.end(); ++it)
        if (!it.value().isEmpty()) put(run.dir, it.key(), it.value().toUtf8());
    if (!image.isEmpty()) QFile::copy(image, run.dir + QStringLiteral("/input.png"));
    put(run.dir, QStringLiteral("input.md"), text(call, "input", run.input).toUtf8());  // last: now it counts as a run
}

QString resultOf(const Call& call, const Run& run)
{
    return text(call, "result", QStringLiteral("Stand-in answer to: ") + run.input);
}

// A missing or unreadable status counts as stopped. Scripted "files" come after session_id,
// events.jsonl and meta.json and can replace them, while result.md is written later and keeps its
// own text.
void finishRun(const Call& call, const Run& run)
{
    // Stopped meanwhile: leave it as it is.
    if (readText(run.dir + QStringLiteral("/status")).value_or(QString()).trimmed() != QLatin1String("working")) return;
    const QString result = resultOf(call, run);
    put(run.dir, QStringLiteral("session_id"), run.session.toUtf8());
    put(run.dir, QStringLiteral("events.jsonl"), eventsOf(call, run, result));

    const QJsonObject meta = call.answer.contains(QStringLiteral("meta"))
        ? call.answer.value(QStringLiteral("meta")).toObject()
        : QJsonObject{{"total_cost_usd", 0.0042}, {"duration_ms", 1234},
                      {"usage", QJsonObject{{"input_tokens", 120}, {"cache_creation_input_tokens", 0},
                                            {"cache_read_input_tokens", 0}, {"output_tokens", 30}}}};
    put(run.dir, QStringLiteral("meta.json"), QJsonDocument(meta).toJson());
    const QJsonObject files = call.answer.value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        if (safeName(it.key())) put(run.dir, it.key(), it.value().toString().toUtf8());
    if (!text(call, "stderr").isEmpty()) put(run.dir, QStringLiteral("stderr.txt"), text(call, "stderr").toUtf8());
    put(run.dir, QStringLiteral("result.md"), result.toUtf8());
    // A reader that waits for the status to leave "working" then finds the result already written.
    put(run.dir, QStringLiteral("status"), text(call, "status", QStringLiteral("done")).toUtf8());  // last
}

// With "working" at 2.5 the caller returns at once and the child finishes the run 2.5 seconds
// later; at 0 or below the run is finished before the return.
void carryOut(const Call& call, const Run& run)
{
    const double working = number(call, "working");
    if (working <= 0) {
        finishRun(call, run);
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        // With the inherited streams the child would hold a caller's pipe open, and a caller
        // reading to the end would wait out the working time.
        for (int fd : {0, 1, 2}) ::dup2(null, fd);
        sleepSeconds(working);
        // Reads the status afresh, so a stopAgent during the sleep keeps its "done" and no result
        // is written.
        finishRun(call, run);
        ::_exit(0);
    }
    // The child now carries the run, so its pid replaces the one startRun wrote; if fork failed,
    // the run is finished here without the wait.
    if (child > 0) put(run.dir, QStringLiteral("pid"), QByteArray::number(child));
    else finishRun(call, run);
}

// There is no setsid, unlike in carryOut, so a signal to this process's group reaches these
// commands too.
void startChildren(const Call& call)
{
    for (const QJsonValue& line : call.answer.value(QStringLiteral("children")).toArray()) {
        const QByteArray command = line.toString().toUtf8() + " &";
        const pid_t shell = ::fork();
        if (shell == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            for (int fd : {0, 1, 2}) ::dup2(null, fd);
            ::execl("/bin/sh", "sh", "-c", command.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The shell ends at once, its child left to run on.
        if (shell > 0) ::waitpid(shell, nullptr, 0);
    }
}

// Closing both streams lets a caller that reads to the end have the whole answer while this
// process lives on, so nothing can be printed after this call. A vanished status file ends the
// wait as well.
void holdWhileWorking(const Run& run)
{
    ::close(1);
    ::close(2);
    while (readText(run.dir + QStringLiteral("/status")).value_or(QString()).trimmed() == QLatin1String("working"))
        sleepSeconds(0.05);
}

std::optional<QString> findRun(const Call& call, const QString& id, QString* agent)
{
    if (!safeName(id)) return std::nullopt;
    const QDir agents(call.data + QStringLiteral("/agents"));
    // Ids are unique within one agent, so two agents can share one; sorting by name makes the
    // first match predictable.
    for (const QString& name : agents.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const QString dir = agents.filePath(name) + QStringLiteral("/runs/") + id;
        if (QFileInfo(dir).isDir()) {
            *agent = name;
            return dir;
        }
    }
    return std::nullopt;
}

// Sends no signal: the rewritten status is what ends holdWhileWorking and makes a delayed
// finishRun stand back.
void stopAgent(const Call& call, const QString& agent)
{
    if (!safeName(agent)) fail(2, QStringLiteral("vesk stop: bad agent name"));
    const QDir runs(call.data + QStringLiteral("/agents/") + agent + QStringLiteral("/runs"));
    for (const QString& id : runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = runs.filePath(id) + QStringLiteral("/status");
        // A run without a readable status counts as working here, the opposite of finishRun, so it
        // is marked done too.
        if (readText(status).value_or(QStringLiteral("working")).trimmed() == QLatin1String("working"))
            put(runs.filePath(id), QStringLiteral("status"), "done");
    }
}
