// Every test process gets its own temporary home before anything reads settings.
#include "support/TestHome.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestHome::enterFresh();
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    TestHome::leave();
    return rc;
}
