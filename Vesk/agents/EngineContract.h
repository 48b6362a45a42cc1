#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// One argument list for the engine program, subcommand first. Options are
// appended in the order they are called, because callers differ in the order
// they pass them; an absent or empty value adds nothing.
class EngineArgs {
public:
    explicit EngineArgs(QStringList start) : m_list(std::move(start)) {}

    EngineArgs& kind(const std::optional<QString>& kind) { return option(QStringLiteral("--kind"), kind); }
    EngineArgs& context(const std::optional<QString>& file) { return option(QStringLiteral("--context"), file); }
    EngineArgs& image(const std::optional<QString>& png) { return option(QStringLiteral("--image"), png); }
    EngineArgs& model(const std::optional<QString>& model) { return option(QStringLiteral("--model"), model); }
    EngineArgs& effort(const std::optional<QString>& effort) { return option(QStringLiteral("--effort"), effort); }
    EngineArgs& person(const std::optional<QString>& id) { return option(QStringLiteral("--person"), id); }
    EngineArgs& round(const std::optional<QString>& id) { return option(QStringLiteral("--round"), id); }
    EngineArgs& resume(const std::optional<QString>& session) { return option(QStringLiteral("--resume"), session); }

    // A flag followed by its value, when there is a value.
    EngineArgs& option(const QString& flag, const std::optional<QString>& value);
    // Arguments made elsewhere, such as the store's ["--model", <model>].
    EngineArgs& add(const QStringList& more);

    const QStringList& list() const { return m_list; }
    operator QStringList() const { return m_list; }

private:
    QStringList m_list;
};

// What Vesk relies on of the engine program `<engine root>/bin/vesk`.
namespace EngineContract {

// The engine executable under an engine root.
QString executable(const QString& root);

// Subcommands whose text argument stands at a fixed place, so a text that
// begins with "--" is still text.
EngineArgs run(const QString& agent, const QString& text);
EngineArgs follow(const QString& runId, const QString& text);
EngineArgs pull(const QString& missionAgent);
EngineArgs stop(const QString& agent);
EngineArgs missionInit(const QString& missionAgent);
// The team when given; "--with" and the names joined by "," when there are any;
// "--agenda" and the agenda when it is not empty.
EngineArgs board(const std::optional<QString>& team, const QStringList& with, const QString& agenda);
EngineArgs decide(const QString& meetingRunId, const QString& text);
EngineArgs draftMission(const QString& goal);
EngineArgs plugins();
EngineArgs limits();
EngineArgs usageToday();
// Long-lived line-protocol sessions.
EngineArgs live(const QString& home, const QString& contextFile, const QString& kind);
EngineArgs warm(const QString& agent);

// The run id in what a run-starting subcommand printed: the last "/" piece of
// the first word. A word ends at a space, and also at a line break: a break
// can never be part of a run folder's name. Nothing when there is no word or
// no piece, or when the piece is "." or "..", which would name no run folder.
std::optional<QString> runId(const QString& output);

// The temporary files an argument list hands over ("--image", then
// "--context"): the argument after the first occurrence of each flag.
QStringList handedFiles(const QStringList& args);

// The environment variables an engine child gets on top of the program's own:
// PATH always, VESK_CLAUDE when the claude program was found.
QMap<QString, QString> environment(const std::optional<QString>& claudePath);

}  // namespace EngineContract
