#include "ui/CaretRest.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <gtest/gtest.h>

// The caret blinks at the desktop's rate while a window of the program is active,
// and stands still otherwise; text editors follow the rate at once.
TEST(CaretRest, TheCaretBlinksOnlyWhileAWindowIsActive)
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const int desktop = hints->cursorFlashTime();
    ASSERT_GT(desktop, 0);
    auto* rest = new CaretRest(qGuiApp);
    EXPECT_EQ(rest->flashMs(), desktop);
    struct Case {
        Qt::ApplicationState state;
        int flashMs;
    };
    for (const Case& c : {Case{Qt::ApplicationActive, desktop}, Case{Qt::ApplicationInactive, 0},
                          Case{Qt::ApplicationActive, desktop}, Case{Qt::ApplicationHidden, 0},
                          Case{Qt::ApplicationSuspended, 0}, Case{Qt::ApplicationActive, desktop}}) {
        SCOPED_TRACE(int(c.state));
        Q_EMIT qGuiApp->applicationStateChanged(c.state);
        EXPECT_EQ(hints->cursorFlashTime(), c.flashMs);
    }
    delete rest;
    hints->setCursorFlashTime(desktop);
}
