// Every test process gets its own temporary home before anything reads settings.
#include "support/TestHome.h"

#include "base/Owner.h"

#include <QApplication>
#include <QLocale>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The expected dates and texts are written for this zone and language: fix them
    // before anything reads either, so a test run anywhere sees the same, and so do
    // the programs the tests start.
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // As the program's own main does: a child that exits before reading its input
    // must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    TestHome::enterFresh();
    QApplication app(argc, argv);
    int rc = 0;
    {
        // The long-lived objects the tests make go before the application, as in the program.
        Owner owner;
        rc = RUN_ALL_TESTS();
    }
    TestHome::leave();
    return rc;
}
