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
//   "exit"               exit status (0)
//   "delay"              seconds to wait before answering (warm: before "ready";
//                        live: before each turn's answer)
//   "working"            seconds the run stays "working" after the answer, finished
//                        by a background process
//   "folder"             false: make no run folder
//   "id"                 the run id to use instead of the start time
//   "input", "result", "session", "status"   input.md, result.md, session_id, final status
//   "events"             lines of events.jsonl (objects, or texts written as they are)
//   "meta"               the meta.json object
//   "files"              more run-folder files, name to text ("satellite", "watch", ...)
//   "ready"              warm's ready line ("ready")
//   "tools", "deltas"    live: tool names announced, then the answer's text pieces
//   "isError"            live: the result event's "is_error"
//
// Arguments that stand by position (agent, run id, text) are taken by position,
// so a text that begins with "--" stays text; options follow as flag-value pairs.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Call {
    QString root;                     // the folder above bin/
    QString data;                     // VESK_DATA, else ~/.vesk
    QStringList args;                 // subcommand first
    QString sub;
    QStringList positional;
    QMap<QString, QString> options;   // first occurrence of each flag
    QJsonObject answer;
    bool scripted = false;            // script.json has an entry of this subcommand's own
};

struct Run {
    Run(QString agent, QString input, QString session = {})
        : agent(std::move(agent)), input(std::move(input)), session(std::move(session)) {}
    QString agent;
    QString id;
    QString dir;
    QString input;
    QString session;
    QMap<QString, QString> startFiles;  // written with "working"
};

[[noreturn]] void fail(int status, const QString& message)
{
    const QByteArray bytes = message.toUtf8() + '\n';
    (void)!::write(2, bytes.constData(), size_t(bytes.size()));
    ::_exit(status);
}

void writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= n;
    }
}

void sleepSeconds(double seconds)
{
    if (seconds > 0) QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

void appendLine(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    // One write() on an O_APPEND file, so concurrent calls do not interleave.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void put(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QSaveFile file(dir + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

std::optional<QString> readText(const QString& path)
{
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// The invoked path, not the executable's own: bin/vesk is usually a link.
QString rootFrom(const char* argv0)
{
    QString invoked = QFile::decodeName(argv0);
    if (!invoked.contains(QLatin1Char('/'))) {
        for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (QFileInfo(folder + QLatin1Char('/') + invoked).isExecutable()) {
                invoked = folder + QLatin1Char('/') + invoked;
                break;
            }
        }
    }
    return QDir::cleanPath(QFileInfo(invoked).absolutePath() + QStringLiteral("/.."));
}

QString dataFolder()
{
    const QString set = qEnvironmentVariable("VESK_DATA");
    return set.isEmpty() ? QDir::homePath() + QStringLiteral("/.vesk") : set;
}

// Standard input, unless it is a terminal; gives up when nothing comes for a
// while, so a caller that leaves it open does not hang the engine.
std::optional<QByteArray> readInput()
{
    if (::isatty(0)) return std::nullopt;
    QByteArray input;
    pollfd fd{0, POLLIN, 0};
    char buffer[4096];
    while (::poll(&fd, 1, 500) > 0) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        input.append(buffer, n);
    }
    return input;
}

int earlierCalls(const QString& root, const QString& sub)
{
    const auto text = readText(root + QStringLiteral("/calls.jsonl"));
    if (!text) return 0;
    int count = 0;
    for (const QString& line : text->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonArray args = QJsonDocument::fromJson(line.toUtf8()).object().value(QStringLiteral("args")).toArray();
        if (!args.isEmpty() && args.first().toString() == sub) ++count;
    }
    return count;
}

QJsonObject answerFor(const QString& root, const QString& sub, bool* scripted)
{
    const QString path = root + QStringLiteral("/script.json");
    if (!QFileInfo::exists(path)) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(readText(path).value_or(QString()).toUtf8());
    if (!doc.isObject()) fail(70, QStringLiteral("vesk-standin: %1 is not a JSON object").arg(path));
    QJsonObject answer = doc.object().value(QStringLiteral("default")).toObject();
    QJsonValue own = doc.object().value(sub);
    *scripted = !sub.isEmpty() && doc.object().contains(sub);
    if (own.isArray()) {
        const QJsonArray list = own.toArray();
        own = list.isEmpty() ? QJsonValue() : list.at(std::min<qsizetype>(earlierCalls(root, sub), list.size() - 1));
    }
    const QJsonObject overrides = own.toObject();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) answer.insert(it.key(), it.value());
    return answer;
}

bool safeName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

// Positional arguments, then flag-value pairs.
void parse(Call& call, int fixed, int optional = 0)
{
    int i = 1;
    for (; i <= fixed; ++i) {
        if (i >= call.args.size()) fail(2, QStringLiteral("vesk %1: missing arguments").arg(call.sub));
        call.positional << call.args.at(i);
    }
    for (; i <= fixed + optional && i < call.args.size() && !call.args.at(i).startsWith(QLatin1String("--")); ++i)
        call.positional << call.args.at(i);
    for (; i < call.args.size(); i += 2) {
        const QString& flag = call.args.at(i);
        if (!flag.startsWith(QLatin1String("--"))) fail(2, QStringLiteral("vesk %1: unexpected argument %2").arg(call.sub, flag));
        if (i + 1 >= call.args.size()) fail(2, QStringLiteral("vesk %1: %2 needs a value").arg(call.sub, flag));
        if (!call.options.contains(flag)) call.options.insert(flag, call.args.at(i + 1));
    }
}

QString option(const Call& call, const char* flag) { return call.options.value(QLatin1String(flag)); }
double number(const Call& call, const char* key) { return call.answer.value(QLatin1String(key)).toDouble(); }
QString text(const Call& call, const char* key, const QString& fallback = {})
{
    const QJsonValue value = call.answer.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

// --- run folders --------------------------------------------------------------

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
        if (::mkdir(QFile::encodeName(dir).constData(), 0755) == 0) {
            run.id = id;
            run.dir = dir;
            return;
        }
        if (errno != EEXIST) break;
    }
    fail(1, QStringLiteral("vesk: cannot create a run folder in %1").arg(runs));
}

void startRun(const Call& call, Run& run, const QString& image = {})
{
    makeFolder(call, run);
    if (run.session.isEmpty()) run.session = text(call, "session", QStringLiteral("standin-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    put(run.dir, QStringLiteral("status"), "working");
    put(run.dir, QStringLiteral("pid"), QByteArray::number(::getpid()));
    for (auto it = run.startFiles.begin(); it != run.startFiles.end(); ++it)
        if (!it.value().isEmpty()) put(run.dir, it.key(), it.value().toUtf8());
    if (!image.isEmpty()) QFile::copy(image, run.dir + QStringLiteral("/input.png"));
    put(run.dir, QStringLiteral("input.md"), text(call, "input", run.input).toUtf8());  // last: now it counts as a run
}

QString resultOf(const Call& call, const Run& run)
{
    return text(call, "result", QStringLiteral("Stand-in answer to: ") + run.input);
}

void finishRun(const Call& call, const Run& run)
{
    // Stopped meanwhile: leave it as it is.
    if (readText(run.dir + QStringLiteral("/status")).value_or(QString()).trimmed() != QLatin1String("working")) return;
    const QString result = resultOf(call, run);
    put(run.dir, QStringLiteral("session_id"), run.session.toUtf8());

    QByteArray events;
    QJsonArray lines = call.answer.value(QStringLiteral("events")).toArray();
    if (!call.answer.contains(QStringLiteral("events"))) {
        QString model = run.startFiles.value(QStringLiteral("model"));
        if (model.isEmpty()) model = QStringLiteral("standin-model");
        lines = {QJsonObject{{"type", "system"}, {"subtype", "init"}, {"model", model}, {"session_id", run.session}},
                 QJsonObject{{"type", "assistant"}, {"message", QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", result}}}}}}},
                 QJsonObject{{"type", "result"}, {"subtype", "success"}, {"is_error", false}, {"result", result}, {"session_id", run.session}}};
    }
    for (const QJsonValue& line : lines)
        events += (line.isString() ? line.toString().toUtf8() : QJsonDocument(line.toObject()).toJson(QJsonDocument::Compact)) + '\n';
    put(run.dir, QStringLiteral("events.jsonl"), events);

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
    put(run.dir, QStringLiteral("status"), text(call, "status", QStringLiteral("done")).toUtf8());  // last
}

// Finishes the run now, or after the scripted working time in a process of its
// own that outlives this one, as the engine's run outlives its start command.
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
        for (int fd : {0, 1, 2}) ::dup2(null, fd);
        sleepSeconds(working);
        finishRun(call, run);
        ::_exit(0);
    }
    if (child > 0) put(run.dir, QStringLiteral("pid"), QByteArray::number(child));
    else finishRun(call, run);
}

// --- answers ------------------------------------------------------------------

int answer(const Call& call, const Run* run, const QString& defaultOut = {})
{
    sleepSeconds(number(call, "delay"));
    auto fill = [&](QString s) {
        if (run) s.replace(QStringLiteral("{path}"), run->dir).replace(QStringLiteral("{id}"), run->id);
        return s;
    };
    if (call.answer.contains(QStringLiteral("stdoutBase64")))
        writeAll(1, QByteArray::fromBase64(text(call, "stdoutBase64").toLatin1()));
    else
        writeAll(1, fill(text(call, "stdout", defaultOut)).toUtf8());
    writeAll(2, fill(text(call, "stderr")).toUtf8());
    return call.answer.value(QStringLiteral("exit")).toInt(0);
}

// run, follow, pull and board: make the run folder, print its path.
int runStarting(const Call& call, Run& run, const QString& image = {})
{
    if (call.answer.value(QStringLiteral("folder")).toBool(true)) {
        startRun(call, run, image);
        carryOut(call, run);
        return answer(call, &run, QStringLiteral("{path}"));
    }
    return answer(call, nullptr);
}

std::optional<QString> findRun(const Call& call, const QString& id, QString* agent)
{
    if (!safeName(id)) return std::nullopt;
    const QDir agents(call.data + QStringLiteral("/agents"));
    for (const QString& name : agents.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const QString dir = agents.filePath(name) + QStringLiteral("/runs/") + id;
        if (QFileInfo(dir).isDir()) {
            *agent = name;
            return dir;
        }
    }
    return std::nullopt;
}

// Marks the agent's working runs done.
void stopAgent(const Call& call, const QString& agent)
{
    if (!safeName(agent)) fail(2, QStringLiteral("vesk stop: bad agent name"));
    const QDir runs(call.data + QStringLiteral("/agents/") + agent + QStringLiteral("/runs"));
    for (const QString& id : runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = runs.filePath(id) + QStringLiteral("/status");
        if (readText(status).value_or(QStringLiteral("working")).trimmed() == QLatin1String("working"))
            put(runs.filePath(id), QStringLiteral("status"), "done");
    }
}

void emitLine(const QJsonObject& event)
{
    writeAll(1, QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
}

// Reads a request line; the empty optional at the end of input.
std::optional<QJsonObject> nextRequest(const Call& call, QFile& in)
{
    while (true) {
        const QByteArray line = in.readLine();
        if (line.isEmpty()) return std::nullopt;
        const QByteArray body = line.endsWith('\n') ? line.chopped(1) : line;
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        QJsonObject entry{{"pid", qint64(::getpid())}, {"subcommand", call.sub}, {"line", QString::fromUtf8(body)}};
        if (const auto context = readText(request.value(QStringLiteral("context")).toString())) entry.insert(QStringLiteral("context"), *context);
        appendLine(call.root + QStringLiteral("/lines.jsonl"), entry);
        if (request.value(QStringLiteral("text")).isString()) return request;
    }
}

// warm <agent> [--resume <session>]: "ready", one request, "<path> working", end at end of input.
int warm(Call& call)
{
    sleepSeconds(number(call, "delay"));
    writeAll(1, text(call, "ready", QStringLiteral("ready")).toUtf8() + '\n');
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    if (const auto request = nextRequest(call, in)) {
        Run run(call.positional.at(0), request->value(QStringLiteral("text")).toString(), option(call, "--resume"));
        run.startFiles.insert(QStringLiteral("resume"), option(call, "--resume"));
        startRun(call, run, request->value(QStringLiteral("image")).toString());
        writeAll(1, (run.dir + QStringLiteral(" working\n")).toUtf8());
        sleepSeconds(number(call, "working"));
        finishRun(call, run);
        while (!in.readLine().isEmpty()) {}
    }
    return call.answer.value(QStringLiteral("exit")).toInt(0);
}

// live <home> --context <file> --kind <kind> ...: one run per turn, events as JSON lines.
int live(Call& call)
{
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
        emitLine({{"type", "vesk"}, {"turn", run.id}});
        sleepSeconds(number(call, "delay"));
        for (const QJsonValue& tool : call.answer.value(QStringLiteral("tools")).toArray())
            emitLine({{"type", "stream_event"},
                      {"event", QJsonObject{{"type", "content_block_start"},
                                            {"content_block", QJsonObject{{"type", "tool_use"}, {"name", tool.toString()}}}}}});
        const QJsonArray deltas = call.answer.contains(QStringLiteral("deltas")) ? call.answer.value(QStringLiteral("deltas")).toArray()
                                                                                 : QJsonArray{resultOf(call, run)};
        for (const QJsonValue& delta : deltas)
            emitLine({{"type", "stream_event"},
                      {"event", QJsonObject{{"type", "content_block_delta"}, {"delta", QJsonObject{{"text", delta.toString()}}}}}});
        finishRun(call, run);
        emitLine({{"type", "result"}, {"session_id", session}, {"is_error", call.answer.value(QStringLiteral("isError")).toBool()}});
        emitLine({{"type", "vesk"}, {"done", run.id}});
    }
    return call.answer.value(QStringLiteral("exit")).toInt(0);
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Call call;
    call.root = rootFrom(argv[0]);
    call.data = dataFolder();
    for (int i = 1; i < argc; ++i) call.args << QString::fromUtf8(argv[i]);
    call.sub = call.args.value(0);
    const bool lineProtocol = call.sub == QLatin1String("live") || call.sub == QLatin1String("warm");

    call.answer = answerFor(call.root, call.sub, &call.scripted);  // before this call is recorded
    QJsonObject entry{{"args", QJsonArray::fromStringList(call.args)}, {"pid", qint64(::getpid())}, {"cwd", QDir::currentPath()}};
    QJsonObject env;
    for (const char* name : {"PATH", "VESK_CLAUDE", "VESK_DATA"})
        if (qEnvironmentVariableIsSet(name)) env.insert(QLatin1String(name), qEnvironmentVariable(name));
    entry.insert(QStringLiteral("env"), env);
    if (!lineProtocol)
        if (const auto input = readInput()) entry.insert(QStringLiteral("stdin"), QString::fromUtf8(*input));
    // Looked for after the agent and text, which may read like a flag.
    const int firstOption = call.sub == QLatin1String("run") || call.sub == QLatin1String("follow") ? 3
                            : call.sub == QLatin1String("live")                                     ? 2
                                                                                                    : 1;
    const qsizetype contextAt = call.args.indexOf(QStringLiteral("--context"), firstOption);
    if (contextAt > 0 && contextAt + 1 < call.args.size())
        if (const auto context = readText(call.args.at(contextAt + 1))) entry.insert(QStringLiteral("context"), *context);
    appendLine(call.root + QStringLiteral("/calls.jsonl"), entry);

    const QString& sub = call.sub;
    if (sub.isEmpty()) fail(2, QStringLiteral("usage: vesk <subcommand> [arguments]"));

    if (sub == QLatin1String("run")) {
        parse(call, 2);
        Run run(call.positional.at(0), call.positional.at(1));
        for (const char* file : {"kind", "round", "model"})
            run.startFiles.insert(QLatin1String(file), option(call, (QByteArray("--") + file).constData()));
        return runStarting(call, run, option(call, "--image"));
    }
    if (sub == QLatin1String("follow")) {
        parse(call, 2);
        QString agent;
        const auto earlier = findRun(call, call.positional.at(0), &agent);
        if (!earlier) fail(1, QStringLiteral("vesk follow: no run %1").arg(call.positional.at(0)));
        const QString resume = readText(*earlier + QStringLiteral("/session_id")).value_or(QString()).trimmed();
        Run run(agent, call.positional.at(1), resume);
        run.startFiles.insert(QStringLiteral("resume"), resume);
        for (const char* file : {"kind", "round", "model"})
            run.startFiles.insert(QLatin1String(file), option(call, (QByteArray("--") + file).constData()));
        return runStarting(call, run, option(call, "--image"));
    }
    if (sub == QLatin1String("pull")) {
        parse(call, 1);
        Run run(call.positional.at(0), QStringLiteral("Pull for the mission."));
        run.startFiles.insert(QStringLiteral("kind"), QStringLiteral("pull"));
        run.startFiles.insert(QStringLiteral("model"), option(call, "--model"));
        return runStarting(call, run);
    }
    if (sub == QLatin1String("board")) {
        parse(call, 0, 1);
        const QString agenda = option(call, "--agenda");
        Run run(QStringLiteral("chat"), agenda.isEmpty() ? QStringLiteral("Meeting.") : agenda);
        run.startFiles.insert(QStringLiteral("kind"), QStringLiteral("board"));
        run.startFiles.insert(QStringLiteral("agenda"), agenda);
        run.startFiles.insert(QStringLiteral("attendees"), option(call, "--with").split(QLatin1Char(','), Qt::SkipEmptyParts).join(QStringLiteral(", ")));
        run.startFiles.insert(QStringLiteral("model"), option(call, "--model"));
        return runStarting(call, run);
    }
    if (sub == QLatin1String("stop")) {
        parse(call, 1);
        stopAgent(call, call.positional.at(0));
        return answer(call, nullptr);
    }
    if (sub == QLatin1String("mission-init")) {
        parse(call, 1);
        return answer(call, nullptr);
    }
    if (sub == QLatin1String("decide")) {
        parse(call, 2);
        return answer(call, nullptr, QStringLiteral("Decided: ") + call.positional.at(1));
    }
    if (sub == QLatin1String("draft-mission")) {
        parse(call, 1);
        return answer(call, nullptr, QStringLiteral("{}"));
    }
    if (sub == QLatin1String("plugins")) {
        parse(call, 0);
        return answer(call, nullptr, QStringLiteral("[]"));
    }
    if (sub == QLatin1String("limits")) {
        parse(call, 0);
        return answer(call, nullptr);
    }
    if (sub == QLatin1String("usage")) {
        parse(call, 1);
        return answer(call, nullptr);
    }
    if (sub == QLatin1String("live")) {
        parse(call, 1);
        return live(call);
    }
    if (sub == QLatin1String("warm")) {
        parse(call, 1);
        return warm(call);
    }
    // Other subsystems' subcommands: whatever their script says.
    if (call.scripted) return answer(call, nullptr);
    fail(2, QStringLiteral("vesk: unknown subcommand %1").arg(sub));
}
