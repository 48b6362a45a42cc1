#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// An engine root for tests: a folder whose bin/vesk is the stand-in engine (a
// link to the built program), with helpers to script its answers and read the
// calls it recorded. See engine-standin/main.cpp for the script's keys.
class EngineRoot {
public:
    // At VESK_ROOT (the test home's engine root) when that is set, else in a new
    // temporary folder.
    EngineRoot();
    explicit EngineRoot(const QString& path);

    QString path() const { return m_path; }
    QString program() const;  // <root>/bin/vesk

    // The answer of one subcommand ("default": every subcommand), replacing
    // what was scripted for it before.
    void script(const QString& subcommand, const QJsonObject& answer);
    // Answers for its first, second... call; the last one repeats.
    void script(const QString& subcommand, const QJsonArray& answers);
    void clearScript();

    // Every recorded call, oldest first: {"args", "env", "stdin", "context", "pid", "cwd"}.
    QList<QJsonObject> calls() const;
    QList<QStringList> callArgs() const;
    // An argument list with the paths of handed files (--image, --context)
    // replaced by their flags' names in capitals, so it compares as text.
    static QStringList shape(QStringList args);
    // Waits (on events) until every recorded engine process has ended and been
    // reaped, every child the program started has been answered, and the
    // program's handles on them are gone, so a test ends clean.
    bool waitUntilDone() const;
    // Lines received by live and warm processes: {"pid", "subcommand", "line", "context"}.
    QList<QJsonObject> lines() const;

    // A built-in agent folder <root>/agents/<name> with persona.md (and agent.json when given).
    QString addAgent(const QString& name, const QString& persona, const std::optional<QJsonObject>& agentJson = std::nullopt);

private:
    void layOut();
    void writeScript(const QJsonObject& script);
    QJsonObject readScript() const;
    QList<QJsonObject> readLines(const QString& file) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};
