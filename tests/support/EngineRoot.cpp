#include "EngineRoot.h"
#include "support/TestPaths.h"

#include "base/Files.h"
#include "base/Proc.h"
#include "base/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <signal.h>
#include <QFile>
#include <stdexcept>

EngineRoot::EngineRoot()
{
    const QString set = qEnvironmentVariable("VESK_ROOT");
    if (set.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vesk-engine-XXXXXX"));
        m_path = m_dir->path();
    } else {
        // m_dir stays null for a given root, so that folder outlives this object.
        m_path = set;
    }
    layOut();
}

EngineRoot::EngineRoot(const QString& path) : m_path(path)
{
    layOut();
}

void EngineRoot::layOut()
{
    if (!QDir().mkpath(m_path + QStringLiteral("/bin")))
        throw std::runtime_error("cannot create the engine root");
    // QFile::link does not replace an existing file, so a link left by an earlier EngineRoot on
    // the same path has to go first.
    QFile::remove(program());
    // A link, so the engine finds its root from the path it was started by.
    if (!QFile::link(VESK_STANDIN_PATH, program()))
        throw std::runtime_error("cannot link the stand-in engine");
}

QString EngineRoot::program() const
{
    return m_path + QStringLiteral("/bin/vesk");
}

QJsonObject EngineRoot::readScript() const
{
    return Json::readObject(m_path + QStringLiteral("/script.json")).value_or(QJsonObject());
}

void EngineRoot::writeScript(const QJsonObject& script)
{
    if (!Files::writeAtomic(m_path + QStringLiteral("/script.json"), Json::write(script)))
        throw std::runtime_error("cannot write the engine script");
}

void EngineRoot::script(const QString& subcommand, const QJsonObject& answer)
{
    // Reads the whole script and writes it back, so the answers of other subcommands stay. A
    // missing script counts as an empty one.
    QJsonObject script = readScript();
    script.insert(subcommand, answer);
    writeScript(script);
}

void EngineRoot::script(const QString& subcommand, const QJsonArray& answers)
{
    QJsonObject script = readScript();
    script.insert(subcommand, answers);
    writeScript(script);
}

void EngineRoot::clearScript()
{
    QFile::remove(m_path + QStringLiteral("/script.json"));
}

QList<QJsonObject> EngineRoot::readLines(const QString& file) const
{
    QList<QJsonObject> out;
    const QByteArray bytes = Files::read(m_path + QLatin1Char('/') + file).value_or(QByteArray());
    for (const QByteArray& line : bytes.split('\n'))
        if (const auto object = Json::parseObject(line)) out << *object;
    return out;
}

bool EngineRoot::waitUntilDone() const
{
    QList<qint64> pids;
    // The list is taken once, before the wait; a call recorded without a pid gives 0.
    for (const QJsonObject& call : calls()) pids << call.value(QStringLiteral("pid")).toInteger();
    // A child stays signalable until the program reaps it, which happens on its event loop.
    // A child started but slow to record its call is not in the list yet: the count of
    // unfinished children covers it.
    const bool ended = QTest::qWaitFor([&pids] {
        return Proc::unfinished() == 0
            && std::all_of(pids.begin(), pids.end(), [](qint64 pid) { return pid <= 0 || ::kill(pid_t(pid), 0) != 0; });
    }, 20000);
    // Runs the pending deleteLater calls now, so those objects are gone on return, even when the
    // wait timed out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ended;
}

QList<QJsonObject> EngineRoot::calls() const
{
    return readLines(QStringLiteral("calls.jsonl"));
}

QStringList EngineRoot::shape(QStringList args)
{
    // Only the first use of each flag is handled, and a flag at the very end has no value to
    // replace. So "--image", "/tmp/a.png" becomes "--image", "IMAGE".
    for (const QString flag : {"--image", "--context"}) {
        const qsizetype at = args.indexOf(flag);
        if (at >= 0 && at + 1 < args.size()) args[at + 1] = flag.mid(2).toUpper();
    }
    return args;
}

QList<QStringList> EngineRoot::callArgs() const
{
    QList<QStringList> out;
    for (const QJsonObject& call : calls()) {
        QStringList args;
        for (const QJsonValue& arg : call.value(QStringLiteral("args")).toArray()) args << arg.toString();
        out << args;
    }
    return out;
}

QList<QJsonObject> EngineRoot::lines() const
{
    return readLines(QStringLiteral("lines.jsonl"));
}

QString EngineRoot::addAgent(const QString& name, const QString& persona, const std::optional<QJsonObject>& agentJson)
{
    const QString folder = m_path + QStringLiteral("/agents/") + name;
    Files::writeAtomic(folder + QStringLiteral("/persona.md"), persona.toUtf8());
    if (agentJson) Files::writeAtomic(folder + QStringLiteral("/agent.json"), Json::write(*agentJson));
    return folder;
}
