// A test program runs many cases in one process: each case gets its own temporary
// home, a fresh owner of the long-lived objects, and the environment, locale and
// application look it started with, so no case sees what another left behind.
#include "support/TestHome.h"

#include "app/Navigation.h"
#include "base/ModuleOnUse.h"
#include "base/Owner.h"
#include "platform/linux/MediaOnUse.h"
#include "shell/TeamChatPartsLive.h"
#include "ui/PaletteFollow.h"
#include "usage/UsageOnUse.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QWidget>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <dirent.h>
#include <thread>

extern char** environ;

namespace {

using Environment = std::map<std::string, std::string>;

Environment currentEnvironment()
{
    Environment env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return env;
}

// Puts the environment back as it was, variable by variable, so a case that set one
// without a ScopedEnv cannot change the next.
void restoreEnvironment(const Environment& wanted)
{
    const Environment now = currentEnvironment();
    for (const auto& [name, value] : now)
        if (!wanted.count(name)) ::unsetenv(name.c_str());
    for (const auto& [name, value] : wanted) {
        const auto it = now.find(name);
        if (it == now.end() || it->second != value) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ::tzset();
}

class FreshStatePerCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest& unit) override
    {
        // A process that runs one case once keeps the home the main made, as the program
        // would; a repeated case gets a fresh one each time, or it would read its last
        // run's log.
        m_shared = unit.test_to_run_count() > 1 || GTEST_FLAG_GET(repeat) != 1;
    }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!m_shared) return;
        TestHome::enterFresh();
        m_environment = currentEnvironment();
        if (!m_lookTaken) {
            m_palette = QApplication::palette();
            m_font = QApplication::font();
            m_lookTaken = true;
        }
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!m_shared) return;
        // Windows a case left open are hidden while the models they watch still live;
        // then the objects the case made go, while its home and environment still stand.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->hide();
        TestHome::resetProcessState();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Navigation::install(nullptr);  // a case's double records into what the case owned
        restoreEnvironment(m_environment);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        std::setlocale(LC_ALL, "");
        if (!qApp->styleSheet().isEmpty()) qApp->setStyleSheet(QString());
        if (QApplication::palette() != m_palette) QApplication::setPalette(m_palette);
        if (QApplication::font() != m_font) QApplication::setFont(m_font);
        TestHome::leave();
    }

private:
    Environment m_environment;
    QPalette m_palette;
    QFont m_font;
    bool m_lookTaken = false;
    bool m_shared = true;
};

int otherThreads()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
    }
    return count - 1;
}

// The modules' code is linked into every test program: what the program opens on
// first use is answered from here.
void* linkedModuleFunction(const char* name)
{
    const std::map<std::string, void*> entries{
        {"vesk_usage_toggle", reinterpret_cast<void*>(&vesk_usage_toggle)},
        {"vesk_media_camera", reinterpret_cast<void*>(&vesk_media_camera)},
        {"vesk_media_microphone", reinterpret_cast<void*>(&vesk_media_microphone)},
        {"vesk_media_wav_player", reinterpret_cast<void*>(&vesk_media_wav_player)},
    };
    const auto found = entries.find(name);
    return found == entries.end() ? nullptr : found->second;
}

// At exit Qt ends the threads it keeps (the D-Bus connection's, the global pool's): it
// waits for each to finish its work and deletes its QThread, but the thread itself holds
// its thread data until it has left, and under load it may not have left when the leak
// check runs, which then counts that data as lost. The check runs after every other exit
// handler, and this one runs after Qt's (registered first, it runs last): it waits for
// the other threads to be gone. One that never ends is waited for a while, then left to
// the check.
void awaitOtherThreadsLeaving()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (otherThreads() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int main(int argc, char** argv)
{
    std::atexit(awaitOtherThreadsLeaving);
    // The expected dates and texts are written for this zone and language: fix them
    // before anything reads either, so a test run anywhere sees the same, and so do
    // the programs the tests start.
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    // A test that reads the program in another region starts a copy of itself with
    // VESK_TEST_REGION ("de_DE.UTF-8").
    const QByteArray region = qEnvironmentVariableIsSet("VESK_TEST_REGION") ? qgetenv("VESK_TEST_REGION") : "en_US.UTF-8";
    ::setenv("LANG", region.constData(), 1);
    ::setenv("LC_ALL", region.constData(), 1);
    ::unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // As the program's own main does: a child that exits before reading its input
    // must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    // A home exists before QApplication reads anything; each case then gets its own.
    TestHome::enterFresh();
    QApplication app(argc, argv);
    // As the program's start does: team chat's window gets the panes other areas draw.
    TeamChatPartsLive::install();
    PaletteFollow::styleSheetsFollowTheApp();
    ModuleOnUse::setLinked(&linkedModuleFunction);
    int rc = 0;
    {
        // The long-lived objects the tests make go before the application, as in the program.
        Owner owner;
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerCase);
        rc = RUN_ALL_TESTS();
    }
    TestHome::leave();
    return rc;
}
