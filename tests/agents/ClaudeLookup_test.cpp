#include "agents/AgentStore.h"
#include "agents/ClaudeLookup.h"
#include "base/Files.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void script(const QString& path, const QByteArray& body)
{
    ASSERT_TRUE(Files::writeAtomic(path, "#!/bin/sh\n" + body, 0755));
}

std::optional<QString> find(const ClaudeLookup::Search& search)
{
    QObject context;
    std::optional<std::optional<QString>> answer;
    ClaudeLookup::find(search, &context, [&](const std::optional<QString>& path) { answer = path; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    return answer.value_or(std::nullopt);
}

// The processes this test process started that have not been waited for yet.
QList<qint64> children()
{
    QList<qint64> out;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid …"; the name may hold spaces and parentheses.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self) out << pid;
    }
    return out;
}

// Waits until every child has ended and been waited for, then lets what their
// ends started run out (posted events, worker-thread checks and their answers),
// so a flow that waited for one of them has run to its end.
void settleChildren()
{
    ASSERT_TRUE(QTest::qWaitFor([] { return children().isEmpty(); }, 30000)) << "a child is still running";
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QThreadPool::globalInstance()->waitForDone();
    }
}

}  // namespace

TEST(FindClaude, StandardPlaces)
{
    qputenv("SHELL", "/bin/bash");
    auto search = ClaudeLookup::Search::standard();
    EXPECT_EQ(search.candidates, (QStringList{"/opt/homebrew/bin/claude", "/usr/local/bin/claude",
                                              QDir::homePath() + "/.local/bin/claude",
                                              QDir::homePath() + "/.claude/local/claude"}));
    EXPECT_EQ(search.shells, (QStringList{"/bin/zsh", "/bin/bash", "/bin/sh"}));
    qunsetenv("SHELL");
    EXPECT_EQ(ClaudeLookup::Search::standard().shells, (QStringList{"/bin/zsh", "/bin/sh"}));
}

TEST(FindClaude, FirstExecutableCandidate)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    Files::writeAtomic(d + "/plain", "x", 0644);
    script(d + "/one", "");
    script(d + "/two", "");
    QDir().mkpath(d + "/folder");
    ClaudeLookup::Search search{{d + "/missing", d + "/plain", d + "/folder", d + "/one", d + "/two"}, {}, 5000};
    EXPECT_EQ(find(search), d + "/one");
    search.candidates = {d + "/missing", d + "/plain"};
    EXPECT_FALSE(find(search));  // and no shell to ask
}

TEST(FindClaude, AsksALoginShell)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    script(d + "/claude", "");
    Files::writeAtomic(d + "/plain", "x", 0644);
    const QByteArray checkArgs = "[ \"$1\" = \"-lc\" ] && [ \"$2\" = \"command -v claude\" ] || exit 3\n";
    script(d + "/shell", checkArgs + "echo 'Welcome back'\necho '" + d.toUtf8() + "/claude'\n");
    script(d + "/alias", checkArgs + "echo \"alias claude='" + d.toUtf8() + "/claude --fast'\"\n");
    script(d + "/plainshell", checkArgs + "echo '" + d.toUtf8() + "/plain'\n");
    script(d + "/silent", "exit 1\n");
    script(d + "/slow", "exec sleep 30\n");

    // The first shell that exists answers; a greeting from the profile is skipped.
    ClaudeLookup::Search search{{d + "/missing"}, {d + "/no-zsh", d + "/shell", "/bin/sh"}, 5000};
    EXPECT_EQ(find(search), d + "/claude");

    for (const char* shell : {"/alias", "/plainshell", "/silent"}) {
        search.shells = {d + shell};
        EXPECT_FALSE(find(search)) << shell;
    }
    search.shells = {d + "/slow"};
    search.timeoutMs = 200;
    EXPECT_FALSE(find(search));
}

TEST(FindClaude, StoreLooksUpOnce)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    script(d + "/claude", "");
    AgentStore store(TestHome::dataFolder(), d);
    store.claude().setSearch({{d + "/claude"}, {}, 5000});
    EXPECT_FALSE(store.claude().known());
    QSignalSpy known(&store, &AgentStore::claudeKnown);

    std::optional<QString> first, second;
    int answers = 0;
    store.claude().withPath([&](const std::optional<QString>& path) { first = path; ++answers; });
    store.claude().withPath([&](const std::optional<QString>& path) { second = path; ++answers; });
    EXPECT_FALSE(store.claude().known());  // the answer comes later, never while asked
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 2; }, 30000));
    EXPECT_EQ(first, d + "/claude");
    EXPECT_EQ(second, d + "/claude");
    EXPECT_TRUE(store.claude().known());
    EXPECT_EQ(store.claude().path(), d + "/claude");

    // The answer stays for the store's life.
    QFile::remove(d + "/claude");
    store.claude().lookUp();
    std::optional<QString> third;
    store.claude().withPath([&](const std::optional<QString>& path) { third = path; });
    EXPECT_EQ(third, d + "/claude");
    EXPECT_EQ(known.count(), 1);
}

TEST(FindClaude, StoreGoneBeforeTheAnswer)
{
    QTemporaryDir dir;
    const QByteArray d = dir.path().toUtf8();
    script(dir.path() + "/shell", "touch '" + d + "/started'\nwhile [ ! -e '" + d + "/go' ]; do sleep 0.05; done\n"
                                  "echo /bin/sh\ntouch '" + d + "/finished'\n");
    bool called = false;
    auto store = std::make_unique<AgentStore>(TestHome::dataFolder(), dir.path());
    store->claude().setSearch({{}, {dir.path() + "/shell"}, 30000});
    store->claude().withPath([&](const std::optional<QString>&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.path() + "/started"); }, 30000));
    store.reset();
    Files::writeAtomic(dir.path() + "/go", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.path() + "/finished"); }, 30000));
    settleChildren();  // let the shell's end reach the main thread
    EXPECT_FALSE(called);
}

TEST(ClaudeLookup, AShellThatNeverAnswersRunsOutOfTime)
{
    const QString d = TestHome::path();
    script(d + "/mute-shell", "exec sleep 60\n");
    ClaudeLookup lookup({{d + "/missing"}, {d + "/mute-shell"}, 300});
    QSignalSpy answered(&lookup, &ClaudeLookup::answered);
    std::optional<std::optional<QString>> answer;
    lookup.withPath([&](const std::optional<QString>& path) { answer = path; });

    // The shell would sleep for a minute; the time limit ends the look long before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_TRUE(lookup.known());
    EXPECT_EQ(lookup.path(), std::nullopt);
    EXPECT_EQ(answered.count(), 1);
    EXPECT_TRUE(children().isEmpty());  // the shell was killed and waited for

    // Running out of time is an answer like any other: it stays.
    bool again = false;
    lookup.withPath([&](const std::optional<QString>& path) { again = !path; });
    EXPECT_TRUE(again);
    EXPECT_EQ(answered.count(), 1);
}

TEST(ClaudeLookup, ANewSearchDropsTheLookUnderWay)
{
    const QString d = TestHome::path();
    const QByteArray db = d.toUtf8();
    script(d + "/old-claude", "");
    script(d + "/new-claude", "");
    script(d + "/held-shell", "touch '" + db + "/started'\nwhile [ ! -e '" + db + "/go' ]; do sleep 0.05; done\n"
                              "echo '" + db + "/old-claude'\n");
    ClaudeLookup lookup({{}, {d + "/held-shell"}, 30000});
    QSignalSpy answered(&lookup, &ClaudeLookup::answered);
    QStringList answers;
    lookup.withPath([&](const std::optional<QString>& path) { answers << path.value_or("none"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(d + "/started"); }, 30000));

    lookup.setSearch({{d + "/new-claude"}, {}, 30000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.known(); }, 30000));
    EXPECT_EQ(answers, QStringList{d + "/new-claude"});

    // The dropped look ends later with an answer of its own, which is ignored.
    Files::writeAtomic(d + "/go", "");
    settleChildren();
    EXPECT_EQ(lookup.path(), d + "/new-claude");
    EXPECT_EQ(answers, QStringList{d + "/new-claude"});
    EXPECT_EQ(answered.count(), 1);

    // Once known, a new search changes nothing.
    lookup.setSearch({{d + "/old-claude"}, {}, 30000});
    lookup.lookUp();
    EXPECT_EQ(lookup.path(), d + "/new-claude");
}
