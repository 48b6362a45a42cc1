// The program's own main, run as a separate process.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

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
