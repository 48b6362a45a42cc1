#include "ui/CaretRest.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Whether a text editor's caret has its blink timer registered: the editor's
// text control owns it.
bool caretTimer(const QPlainTextEdit& edit)
{
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    for (QObject* o : edit.findChildren<QObject*>())
        if (o->inherits("QWidgetTextControl") && !loop->registeredTimers(o).isEmpty())
            return true;
    return false;
}

}  // namespace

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

// In an active window the caret blinks while the user types or clicks, then stands
// still once nothing came for a while: its timer is gone, not only slowed; the next
// key starts it again.
TEST(CaretRest, TheCaretStandsStillOnceTheUserStopsTyping)
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const int desktop = hints->cursorFlashTime();
    QPlainTextEdit edit;
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    auto* rest = new CaretRest(qGuiApp);
    EXPECT_TRUE(rest->blinking());
    EXPECT_TRUE(caretTimer(edit));

    rest->setQuietMs(0);  // the quiet time over at the loop's next turn
    QCoreApplication::processEvents();
    EXPECT_FALSE(rest->blinking());
    EXPECT_FALSE(caretTimer(edit));

    rest->setQuietMs(60000);
    QTest::keyClick(&edit, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.toPlainText(), "a");
    EXPECT_TRUE(rest->blinking());
    EXPECT_TRUE(caretTimer(edit));
    delete rest;
    hints->setCursorFlashTime(desktop);
}
