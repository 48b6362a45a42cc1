#pragma once
#include "agents/Agent.h"
#include "agents/Run.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <ostream>

// Lays out agents, missions and runs with their files in a data folder, the way
// the engine and the program leave them.
class DataFolder {
public:
    // A fresh data folder of its own inside the test's home, removed with the last copy.
    DataFolder();
    // An existing folder, such as the edition's data folder (TestHome::dataFolder()).
    explicit DataFolder(const QString& folder);

    QString path() const { return m_path; }
    QString agents() const;                          // <data>/agents
    QString agentDir(const QString& name) const;     // <data>/agents/<name>
    QString runsDir(const QString& agent) const;     // <data>/agents/<name>/runs

    // An agent folder with persona.md whose "> " line is the summary.
    DataFolder& agent(const QString& name, const QString& summary = QStringLiteral("An agent."));
    // mission.json, written as given; makes the agent folder when needed.
    DataFolder& mission(const QString& agent, const QJsonObject& mission);
    DataFolder& missionBytes(const QString& agent, const QByteArray& bytes);
    // Any file of an agent folder, such as the markers "done" and "archived".
    DataFolder& agentFile(const QString& agent, const QString& name, const QByteArray& bytes);
    // A pipe where a file of an agent folder should be: every read of it answers unreadable.
    DataFolder& agentPipe(const QString& agent, const QString& name);
    // The record the store builds from the folder.
    Agent record(const QString& name) const;

    // People: "people/<id>.json", written as given.
    QString peopleDir() const;                       // <data>/people
    DataFolder& person(const QString& id, const QJsonObject& person);
    DataFolder& personBytes(const QString& id, const QByteArray& bytes);
    // A person object with every required key; `extra` keys are added over it.
    static QJsonObject personObject(const QString& id, const QString& name, const QJsonObject& extra = {});

    // One run folder; every setter writes its file at once.
    class RunFolder {
    public:
        RunFolder(QString id, QString dir) : m_id(std::move(id)), m_dir(std::move(dir)) {}
        QString id() const { return m_id; }
        QString dir() const { return m_dir; }

        RunFolder& file(const QString& name, const QByteArray& bytes);
        RunFolder& remove(const QString& name);
        RunFolder& status(const QString& word) { return line(QStringLiteral("status"), word); }
        RunFolder& pid(qint64 pid) { return line(QStringLiteral("pid"), QString::number(pid)); }
        RunFolder& kind(const QString& kind) { return line(QStringLiteral("kind"), kind); }
        RunFolder& sessionID(const QString& id) { return line(QStringLiteral("session_id"), id); }
        RunFolder& resume(const QString& id) { return line(QStringLiteral("resume"), id); }
        RunFolder& satellite(const QString& name) { return line(QStringLiteral("satellite"), name); }
        RunFolder& rating(const QString& word) { return line(QStringLiteral("rating"), word); }
        RunFolder& watch(const QString& word) { return line(QStringLiteral("watch"), word); }
        RunFolder& seen() { return file(QStringLiteral("seen"), {}); }
        RunFolder& result(const QString& markdown) { return file(QStringLiteral("result.md"), markdown.toUtf8()); }
        RunFolder& meta(const QJsonObject& meta);
        // One compact JSON object per line.
        RunFolder& events(const QList<QJsonObject>& events);
        // A finished report with a result and a cost.
        RunFolder& report(const QString& kind, double cost = 0.5, qint64 tokens = 100);

        // The run as the store reads it.
        std::optional<Run> read() const;

    private:
        RunFolder& line(const QString& name, const QString& text) { return file(name, (text + QLatin1Char('\n')).toUtf8()); }
        QString m_id;
        QString m_dir;
    };

    // A run folder with input.md; nothing else is written.
    RunFolder run(const QString& agent, const QString& id, const QString& question = QStringLiteral("Hello"));

private:
    std::shared_ptr<QTemporaryDir> m_own;
    QString m_path;
};

// The names of agents and the ids of runs, in order: what assertions compare.
namespace Listed {
inline QStringList names(const QList<Agent>& agents)
{
    QStringList out;
    for (const Agent& a : agents) out << a.name;
    return out;
}
inline QStringList ids(const QList<Run>& runs)
{
    QStringList out;
    for (const Run& r : runs) out << r.id;
    return out;
}
}  // namespace Listed

// Readable gtest output for run records.
inline void PrintTo(const Run& r, std::ostream* os)
{
    *os << "Run{" << r.id.toStdString() << ", " << r.status.toStdString() << ", \"" << r.question.toStdString()
        << "\", seen " << r.seen << ", resume " << r.resume.value_or("-").toStdString() << ", session "
        << r.sessionID.value_or("-").toStdString() << ", kind " << r.kind.value_or("-").toStdString() << "}";
}
inline void PrintTo(const Run::LogEntry& e, std::ostream* os)
{
    *os << "LogEntry{\"" << e.call.toStdString() << "\", \"" << e.result.left(80).toStdString() << "\", " << e.error << "}";
}
inline void PrintTo(const Run::Asked& a, std::ostream* os)
{
    *os << "Asked{\"" << a.name.toStdString() << "\", \"" << a.question.toStdString() << "\", \""
        << a.answer.left(80).toStdString() << "\"}";
}
