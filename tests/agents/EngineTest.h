#pragma once
// Helpers for tests of the requests the store hands to the engine: a stand-in
// engine root with its launcher, a temporary folder of the test's own, and a
// wait for a request's answer (on events, never on the clock).
#include "agents/EngineLauncher.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace EngineTest {

// The temporary folder (TMPDIR) moved into the test's home, so the files the
// store hands to the engine can be listed; returns it.
inline QString ownTempFolder()
{
    const QString folder = TestHome::path() + QStringLiteral("/tmp");
    QDir().mkpath(folder);
    qputenv("TMPDIR", QFile::encodeName(folder));
    return folder;
}

// The handed-over files still lying in the temporary folder.
inline QStringList handedFiles()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("vesk-shot-*"), QStringLiteral("vesk-context-*")}, QDir::Files);
}

struct Answer {
    bool called = false;
    int calls = 0;
    std::optional<QString> runId;
};

// Runs one request with a `started` callback and waits until it is called;
// the launcher has deleted the handed files and logged by then.
inline Answer await(const std::function<void(EngineLauncher::Started)>& request)
{
    Answer answer;
    request([&answer](const std::optional<QString>& id) {
        ++answer.calls;
        answer.called = true;
        answer.runId = id;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.called; }, 60000));
    return answer;
}

inline QStringList argsOf(const QJsonObject& call)
{
    QStringList out;
    for (const QJsonValue& v : call.value(QStringLiteral("args")).toArray()) out << v.toString();
    return out;
}

}  // namespace EngineTest
