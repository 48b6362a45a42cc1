/*
 * Builds the folder tree of agents, people and runs on disk for tests, and reads parts of it back
 * as records. Most setters end in put, which writes the file at once and reports a failure to
 * gtest, and they return their object so calls can be chained. A RunFolder holds only its id and
 * path, so it does not keep a temporary data folder alive; a DataFolder copy must outlast it.
 */
#include "DataFolder.h"

#include "TestHome.h"
#include "agents/Agent.h"
#include "agents/Mission.h"
#include "agents/Run.h"
#include "agents/RunReader.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// A failed write marks the test as failed but does not stop it, so the chain of setters goes on.
void put(const QString& path, const QByteArray& bytes)
{
    QString error;
    const bool ok = Files::writeAtomic(path, bytes, Files::Public, &error);
    EXPECT_TRUE(ok) << path.toStdString() << ": " << error.toStdString();
}
}  // namespace

// Copies share m_own, and the folder is removed when the last of them goes. m_path is read from
// m_own, which works because m_own is declared first.
DataFolder::DataFolder()
    : m_own(std::make_shared<QTemporaryDir>(TestHome::path() + QStringLiteral("/data-XXXXXX"))), m_path(m_own->path())
{
    QDir().mkpath(agents());
}

// m_own stays empty here, so the folder is left in place at the end.
DataFolder::DataFolder(const QString& folder) : m_path(folder)
{
    QDir().mkpath(agents());
}

QString DataFolder::agents() const { return m_path + QStringLiteral("/agents"); }
QString DataFolder::agentDir(const QString& name) const { return agents() + QLatin1Char('/') + name; }
QString DataFolder::runsDir(const QString& agent) const { return agentDir(agent) + QStringLiteral("/runs"); }

DataFolder& DataFolder::agent(const QString& name, const QString& summary)
{
    put(agentDir(name) + QStringLiteral("/persona.md"),
        (QStringLiteral("# ") + name + QStringLiteral("\n\n> ") + summary + QLatin1Char('\n')).toUtf8());
    return *this;
}

DataFolder& DataFolder::mission(const QString& agent, const QJsonObject& mission)
{
    return missionBytes(agent, Json::write(mission));
}

DataFolder& DataFolder::missionBytes(const QString& agent, const QByteArray& bytes)
{
    // The persona is written only when missing, so a summary set earlier by agent() survives. The
    // parameter hides the method of the same name, hence the explicit this.
    if (!QFile::exists(agentDir(agent) + QStringLiteral("/persona.md"))) this->agent(agent);
    put(agentDir(agent) + QStringLiteral("/mission.json"), bytes);
    return *this;
}

DataFolder& DataFolder::agentFile(const QString& agent, const QString& name, const QByteArray& bytes)
{
    put(agentDir(agent) + QLatin1Char('/') + name, bytes);
    return *this;
}

DataFolder& DataFolder::agentPipe(const QString& agent, const QString& name)
{
    // mkfifo makes no parent folders, so the agent's folder must exist first. It also fails when
    // the name is already taken, so the pipe has to come before any file of that name.
    QDir().mkpath(agentDir(agent));
    const QString path = agentDir(agent) + QLatin1Char('/') + name;
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    return *this;
}

Agent DataFolder::record(const QString& name) const
{
    Agent a;
    a.name = name;
    a.icon = QStringLiteral("person.crop.circle");
    a.dir = agentDir(name);
    const auto persona = Files::read(a.dir + QStringLiteral("/persona.md"));
    // The first line starting with "> " gives the summary: "> An agent." becomes "An agent.".
    // Without a persona file or such a line the summary stays empty.
    for (const QString& line : QString::fromUtf8(persona.value_or(QByteArray())).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QStringLiteral("> "))) {
            a.summary = line.mid(2);
            break;
        }
    a.mission = Mission::read(a.dir + QStringLiteral("/mission.json"));
    return a;
}

QString DataFolder::peopleDir() const { return m_path + QStringLiteral("/people"); }

DataFolder& DataFolder::person(const QString& id, const QJsonObject& person)
{
    return personBytes(id, Json::write(person));
}

DataFolder& DataFolder::personBytes(const QString& id, const QByteArray& bytes)
{
    put(peopleDir() + QLatin1Char('/') + id + QStringLiteral(".json"), bytes);
    return *this;
}

QJsonObject DataFolder::personObject(const QString& id, const QString& name, const QJsonObject& extra)
{
    QJsonObject o{{QStringLiteral("id"), id},          {QStringLiteral("name"), name},
                  {QStringLiteral("role"), QString()}, {QStringLiteral("about"), QString()},
                  {QStringLiteral("instructions"), QString()},
                  {QStringLiteral("sources"), QJsonObject()}, {QStringLiteral("created"), 700000000.5}};
    // Insert replaces an existing key, so extra can override a default as well as add to it; an
    // extra "role" takes the place of the empty one.
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// Calling this again for the same id rewrites input.md and leaves the run's other files as they
// are.
DataFolder::RunFolder DataFolder::run(const QString& agent, const QString& id, const QString& question)
{
    RunFolder folder(id, runsDir(agent) + QLatin1Char('/') + id);
    folder.file(QStringLiteral("input.md"), (question + QLatin1Char('\n')).toUtf8());
    return folder;
}

DataFolder::RunFolder& DataFolder::RunFolder::file(const QString& name, const QByteArray& bytes)
{
    put(m_dir + QLatin1Char('/') + name, bytes);
    return *this;
}

// The result is ignored, so removing a file that is not there is no failure.
DataFolder::RunFolder& DataFolder::RunFolder::remove(const QString& name)
{
    QFile::remove(m_dir + QLatin1Char('/') + name);
    return *this;
}

DataFolder::RunFolder& DataFolder::RunFolder::meta(const QJsonObject& meta)
{
    return file(QStringLiteral("meta.json"), Json::write(meta));
}

// Every object ends with a newline, the last one too; an empty list leaves an empty file rather
// than none.
DataFolder::RunFolder& DataFolder::RunFolder::events(const QList<QJsonObject>& events)
{
    QByteArray bytes;
    for (const QJsonObject& e : events) bytes += Json::compact(e) + '\n';
    return file(QStringLiteral("events.jsonl"), bytes);
}

// Writes kind, status, result.md and meta.json in turn, replacing what they held. For the id "r1"
// the result reads "Report r1". The duration is always 1000; only cost and tokens vary.
DataFolder::RunFolder& DataFolder::RunFolder::report(const QString& kind, double cost, qint64 tokens)
{
    this->kind(kind);
    status(QStringLiteral("done"));
    result(QStringLiteral("Report ") + m_id);
    return meta(QJsonObject{{"total_cost_usd", cost}, {"duration_ms", 1000},
                            {"usage", QJsonObject{{"output_tokens", tokens}}}});
}

std::optional<Run> DataFolder::RunFolder::read() const
{
    return RunReader::readRun(m_id, m_dir);
}
