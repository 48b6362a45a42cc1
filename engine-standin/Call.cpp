/*
 * Turns a command line into a Call and logs it, so that a test can see how the engine was called.
 * parse() splits the arguments into positional ones and options, record() appends the raw
 * arguments with environment and input to calls.jsonl under the root, and the small getters at the
 * end read the options and the scripted answer. Wrong usage does not return to the caller: parse()
 * ends the process with status 2.
 */
#include "Call.h"

#include "Io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <cerrno>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

// Standard input, unless it is a terminal; gives up when nothing comes for a
// while, so a caller that leaves it open does not hang the engine.
std::optional<QByteArray> readInput()
{
    // No value means a terminal, and record() then writes no "stdin" key; input that is merely
    // empty is recorded as an empty text.
    if (::isatty(0)) return std::nullopt;
    QByteArray input;
    pollfd fd{0, POLLIN, 0};
    char buffer[4096];
    // The half second counts anew for each chunk, so slow input is read whole as long as no pause
    // reaches it.
    while (::poll(&fd, 1, 500) > 0) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        input.append(buffer, n);
    }
    return input;
}

}  // namespace

QString rootFrom(const char* argv0)
{
    QString invoked = QFile::decodeName(argv0);
    // A name without a slash was found by the shell through PATH, so the same search is repeated
    // here, first match first.
    if (!invoked.contains(QLatin1Char('/'))) {
        for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (QFileInfo(folder + QLatin1Char('/') + invoked).isExecutable()) {
                invoked = folder + QLatin1Char('/') + invoked;
                break;
            }
        }
    }
    // Links are not resolved: /opt/e/bin/vesk gives /opt/e even when vesk links elsewhere.
    return QDir::cleanPath(QFileInfo(invoked).absolutePath() + QStringLiteral("/.."));
}

QString dataFolder()
{
    const QString set = qEnvironmentVariable("VESK_DATA");
    return set.isEmpty() ? QDir::homePath() + QStringLiteral("/.vesk") : set;
}

void record(const Call& call, bool readsInput, int firstOption)
{
    QJsonObject entry{{"args", QJsonArray::fromStringList(call.args)}, {"pid", qint64(::getpid())}, {"cwd", QDir::currentPath()}};
    QJsonObject env;
    for (const char* name : {"PATH", "VESK_CLAUDE", "VESK_DATA"})
        if (qEnvironmentVariableIsSet(name)) env.insert(QLatin1String(name), qEnvironmentVariable(name));
    entry.insert(QStringLiteral("env"), env);
    if (readsInput)
        if (const auto input = readInput()) entry.insert(QStringLiteral("stdin"), QString::fromUtf8(*input));
    // Starting at firstOption keeps a positional text that happens to read "--context" from being
    // taken for the flag.
    const qsizetype contextAt = call.args.indexOf(QStringLiteral("--context"), firstOption);
    if (contextAt > 0 && contextAt + 1 < call.args.size())
        if (const auto context = readText(call.args.at(contextAt + 1))) entry.insert(QStringLiteral("context"), *context);
    appendLine(call.root + QStringLiteral("/calls.jsonl"), entry);
}

void parse(Call& call, int fixed, int optional)
{
    int i = 1;
    for (; i <= fixed; ++i) {
        if (i >= call.args.size()) fail(2, QStringLiteral("vesk %1: missing arguments").arg(call.sub));
        call.positional << call.args.at(i);
    }
    // Index 0 is the subcommand. With fixed = 2, "run a --x --model m" gives the positionals "a"
    // and "--x" and the option --model = m; optional ones, in contrast, stop at the first word
    // with "--".
    for (; i <= fixed + optional && i < call.args.size() && !call.args.at(i).startsWith(QLatin1String("--")); ++i)
        call.positional << call.args.at(i);
    for (; i < call.args.size(); i += 2) {
        const QString& flag = call.args.at(i);
        if (!flag.startsWith(QLatin1String("--"))) fail(2, QStringLiteral("vesk %1: unexpected argument %2").arg(call.sub, flag));
        if (i + 1 >= call.args.size()) fail(2, QStringLiteral("vesk %1: %2 needs a value").arg(call.sub, flag));
        if (!call.options.contains(flag)) call.options.insert(flag, call.args.at(i + 1));
    }
}

QString option(const Call& call, const char* flag)
{
    return call.options.value(QLatin1String(flag));
}

double number(const Call& call, const char* key)
{
    return call.answer.value(QLatin1String(key)).toDouble();
}

QString text(const Call& call, const char* key, const QString& fallback)
{
    const QJsonValue value = call.answer.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}
