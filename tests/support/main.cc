// Every test process gets its own temporary home before anything reads settings.
#include "support/TestHome.h"

#include <QApplication>
#include <csignal>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // As the program's own main does: a child that exits before reading its input
    // must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    TestHome::enterFresh();
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    TestHome::leave();
    return rc;
}
