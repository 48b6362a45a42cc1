// The program's own main, run as a separate process.
#include "base/Proc.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs `program` with its standard output on a pipe nobody reads, SIGPIPE at its
// default (the test process ignores it, and an ignored signal stays ignored
// across exec), and answers its wait status.
int runIntoABrokenPipe(const char* program, const std::vector<std::string>& extraEnv)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    ::close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name(program);
    char* argv[] = {name.data(), nullptr};

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {}
    return status;
}

}  // namespace

TEST(Main, AReaderThatWentAwayDoesNotKillTheProgram)
{
    // The set-up itself: a program that leaves SIGPIPE alone dies of it here.
    const int echo = runIntoABrokenPipe("/bin/echo", {});
    ASSERT_TRUE(WIFSIGNALED(echo));
    ASSERT_EQ(WTERMSIG(echo), SIGPIPE);

    // The program prints its start-up time and ends; the print fails, the program does not.
    const int app = runIntoABrokenPipe(QFile::encodeName(VESK_APP_PATH).constData(), {"VESK_TIME_STARTUP=1", "QT_QPA_PLATFORM=offscreen"});
    EXPECT_FALSE(WIFSIGNALED(app)) << "signal " << WTERMSIG(app);
    EXPECT_TRUE(WIFEXITED(app));
    EXPECT_EQ(WEXITSTATUS(app), 0);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VESK_LEAK_CHECKED 1
#endif

// The leak check at exit stops every thread to read its stack. The program waits for
// its threads to be gone first, Qt's own among them (the D-Bus thread is stopped after
// main returns, and a Qt thread waited for may still be on its way out): the check
// finds the main thread alone, none halfway out whose registers it cannot read.
TEST(Main, TheLeakCheckAtTheEndFindsTheMainThreadAlone)
{
#ifndef VESK_LEAK_CHECKED
    GTEST_SKIP() << "a build without the leak checker";
#endif
    QDir().mkpath(TestHome::path() + "/renders");
    const struct {
        const char* name;
        QStringList arguments;
        QMap<QString, QString> env;
    } runs[] = {
        {"a render", {"--render", "site-", TestHome::path() + "/renders/site.png"}, {}},
        {"a start", {}, {{"VESK_TIME_STARTUP", "1"}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        ProcOptions options;
        options.env = run.env;
        options.env.insert("QT_QPA_PLATFORM", "offscreen");
        options.env.insert("LSAN_OPTIONS", qEnvironmentVariable("LSAN_OPTIONS") + ":log_threads=1");
        options.timeoutMs = 120000;
        const ProcResult result = QCoro::waitFor(Proc::run(VESK_APP_PATH, run.arguments, options));
        EXPECT_TRUE(result.ok()) << result.err.toStdString();
        EXPECT_EQ(result.err.count("Processing thread"), 1) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains("not found in registry")) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains("Unable to get registers")) << result.err.toStdString();
    }
}
