#pragma once
#include <QMap>
#include <QString>
#include <optional>

struct Call;

// A run the stand-in makes: its folder under the agent's runs, its files.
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

// Makes the run's folder with its "working" files (and `image` as input.png).
void startRun(const Call& call, Run& run, const QString& image = {});
// The run's result text: scripted, else one naming its input.
QString resultOf(const Call& call, const Run& run);
// Writes the finished run's files, "status" last; leaves a stopped run alone.
void finishRun(const Call& call, const Run& run);
// Finishes the run now, or after the scripted working time in a process of its
// own that outlives this one, as the engine's run outlives its start command.
void carryOut(const Call& call, const Run& run);

// Starts the script's "children", each a shell command line in the background,
// in this process's group and session, with no stream of ours.
void startChildren(const Call& call);
// Stays, as the run's own process, while the run's status says "working".
void holdWhileWorking(const Run& run);

// The folder of run `id` in any agent, and that agent.
std::optional<QString> findRun(const Call& call, const QString& id, QString* agent);
// Marks the agent's working runs done.
void stopAgent(const Call& call, const QString& agent);
