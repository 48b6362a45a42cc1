#include "agents/RunReader.h"

#include "platform/Processes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <signal.h>
#include <unistd.h>

namespace {

const QString working = QStringLiteral("working");

// Words in the path of a program that may be doing a run.
bool looksLikeEngine(const QByteArray& path)
{
    const QByteArray lower = path.toLower();
    for (const char* word : {"claude", "vesk", "python", "node", "/uv"})
        if (lower.contains(word)) return true;
    return false;
}

// An engine started as a script runs under its interpreter, which is what the
// process's program is; the script is on the command line: the program's first
// argument that is not an option.
bool commandLooksLikeEngine(const QList<QByteArray>& args)
{
    if (args.isEmpty()) return false;
    if (looksLikeEngine(args.first())) return true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i).isEmpty() || args.at(i).startsWith('-')) continue;
        return looksLikeEngine(args.at(i));
    }
    return false;
}

// An optional sign, then decimal digits, nothing else, within 32 bits.
std::optional<qint32> parsePid(const QString& text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) digits = digits.mid(1);
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

}  // namespace

bool RunReader::finished(const Run& run)
{
    return !run.status.isEmpty() && run.status != working;
}

namespace {

// The run's files, into a run whose id and folder are set.
std::optional<Run> readInto(Run run)
{
    const QString base = run.file(QString());
    auto question = RunFiles::word(base + QStringLiteral("input.md"));
    if (!question) return std::nullopt;
    run.question = *question;
    // An empty status file is one the engine is still writing: the run goes on.
    const auto status = RunFiles::word(base + QStringLiteral("status"));
    run.status = status && !status->isEmpty() ? *status : working;
    if (run.status == working) {
        const auto pidText = RunFiles::word(base + QStringLiteral("pid"));
        if (pidText && !pidText->isEmpty()) {
            const auto pid = parsePid(*pidText);
            if (pid && !RunReader::running(*pid)) run.status = QStringLiteral("died");
        }
    }
    run.seen = ::access(QFile::encodeName(base + QStringLiteral("seen")).constData(), F_OK) == 0;
    run.resume = RunFiles::word(base + QStringLiteral("resume"));
    run.sessionID = RunFiles::word(base + QStringLiteral("session_id"));
    run.kind = RunFiles::word(base + QStringLiteral("kind"));
    return run;
}

}  // namespace

std::optional<Run> RunReader::readRun(const QString& id, const QString& dir)
{
    Run run;
    run.id = id;
    run.setDir(dir);
    return readInto(std::move(run));
}

std::optional<Run> RunReader::readRunIn(const QString& runsFolderSlash, const QString& name)
{
    Run run;
    run.id = name;
    run.setDir(runsFolderSlash, name);
    return readInto(std::move(run));
}

bool RunReader::running(qint64 pid)
{
    // 0 and negative numbers name process groups, never the run's own process.
    if (pid <= 0) return false;
    Processes& processes = Processes::shared();
    if (!processes.alive(pid)) return false;
    const auto program = processes.program(pid);
    if (!program) return true;  // cannot tell: do not call it dead
    if (looksLikeEngine(*program)) return true;
    const auto args = processes.arguments(pid);
    return args && commandLooksLikeEngine(*args);
}
