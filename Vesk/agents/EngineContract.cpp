/*
 * Turns calls into argument lists for the engine program and reads the run id back from what it
 * prints. The builders put the fixed arguments first and callers chain options after them;
 * handedFiles relies on that order to tell a flag from free text that looks like one. Nothing is
 * kept between calls.
 */
#include "agents/EngineContract.h"

#include "agents/Vesk.h"

EngineArgs& EngineArgs::option(const QString& flag, const std::optional<QString>& value)
{
    // Flag and value go in together or not at all, as a lone flag would leave the next argument
    // standing where its value belongs.
    if (value && !value->isEmpty()) m_list << flag << *value;
    return *this;
}

EngineArgs& EngineArgs::add(const QStringList& more)
{
    m_list << more;
    return *this;
}

namespace EngineContract {
namespace {
QString word(const char* text) { return QString::fromLatin1(text); }

// How many arguments after the subcommand stand by position (names, ids and
// texts), so option flags are only looked for after them.
int positionals(const QStringList& args)
{
    if (args.isEmpty()) return 0;
    const QString& sub = args.first();
    // These counts must match the builders below: run puts an agent and a text after the
    // subcommand, so its options start at index 3.
    if (sub == QLatin1String("run") || sub == QLatin1String("follow") || sub == QLatin1String("decide")) return 2;
    if (sub == QLatin1String("pull") || sub == QLatin1String("stop") || sub == QLatin1String("mission-init")
        || sub == QLatin1String("draft-mission") || sub == QLatin1String("live") || sub == QLatin1String("warm")
        || sub == QLatin1String("usage"))
        return 1;
    return 0;
}
}  // namespace

QString executable(const QString& root)
{
    // "/opt/engine" and "/opt/engine/" both give "/opt/engine/bin/vesk".
    return root.endsWith(QLatin1Char('/')) ? root + word("bin/vesk") : root + word("/bin/vesk");
}

EngineArgs run(const QString& agent, const QString& text) { return EngineArgs({word("run"), agent, text}); }
EngineArgs follow(const QString& runId, const QString& text) { return EngineArgs({word("follow"), runId, text}); }
EngineArgs pull(const QString& missionAgent) { return EngineArgs({word("pull"), missionAgent}); }
EngineArgs stop(const QString& agent) { return EngineArgs({word("stop"), agent}); }
EngineArgs missionInit(const QString& missionAgent) { return EngineArgs({word("mission-init"), missionAgent}); }

EngineArgs board(const std::optional<QString>& team, const QStringList& with, const QString& agenda)
{
    EngineArgs args({word("board")});
    // Goes in without a flag, so it has to come before the options.
    if (team) args.add({*team});
    if (!with.isEmpty()) args.add({word("--with"), with.join(QLatin1Char(','))});
    args.option(word("--agenda"), agenda);
    return args;
}

EngineArgs decide(const QString& meetingRunId, const QString& text) { return EngineArgs({word("decide"), meetingRunId, text}); }
EngineArgs draftMission(const QString& goal) { return EngineArgs({word("draft-mission"), goal}); }
EngineArgs plugins() { return EngineArgs({word("plugins")}); }
EngineArgs limits() { return EngineArgs({word("limits")}); }
EngineArgs usageToday() { return EngineArgs({word("usage"), word("today")}); }

EngineArgs live(const QString& home, const QString& contextFile, const QString& kind)
{
    return EngineArgs({word("live"), home, word("--context"), contextFile, word("--kind"), kind});
}

EngineArgs warm(const QString& agent) { return EngineArgs({word("warm"), agent}); }

std::optional<QString> runId(const QString& output)
{
    auto separates = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    qsizetype start = 0;
    while (start < output.size() && separates(output.at(start))) ++start;
    qsizetype end = start;
    while (end < output.size() && !separates(output.at(end))) ++end;
    // Empty pieces are skipped, so a trailing slash does no harm: "\n/data/runs/20261003-081822/
    // ok" gives "20261003-081822", while "/" alone gives no piece and so no id.
    const QStringList pieces = output.mid(start, end - start).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    const QString id = pieces.last();
    if (id == QLatin1String(".") || id == QLatin1String("..")) return std::nullopt;
    return id;
}

QStringList handedFiles(const QStringList& args)
{
    QStringList files;
    // For run, "enhance", "--image", "--image", "/tmp/a.png" the search starts at index 3: the
    // "--image" at index 2 is the user's text, and the file is found at index 4.
    const qsizetype from = 1 + positionals(args);
    for (const char* flag : {"--image", "--context"}) {
        for (qsizetype i = from; i < args.size(); ++i) {
            if (args.at(i) != QLatin1String(flag)) continue;
            // A flag that ends the list has no value and names no file.
            if (i + 1 < args.size()) files << args.at(i + 1);
            break;
        }
    }
    return files;
}

QMap<QString, QString> environment(const std::optional<QString>& claudePath)
{
    QMap<QString, QString> env{{word("PATH"), Vesk::path()}};
    // Without a path the variable is left out, not set to an empty value.
    if (claudePath) env.insert(word("VESK_CLAUDE"), *claudePath);
    return env;
}

}  // namespace EngineContract
