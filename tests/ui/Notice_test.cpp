/*
 * Checks the notice panel's place, size and lifetime, driving its close through the event loop
 * instead of waiting. Each close delay is a named timer directly under the application object, so
 * the tests look the timers up and make them due at once. The counts assume that no such timer is
 * left from before, so each test that shows notices also fires their timers to the end.
 */
#include "ui/Notice.h"

#include "support/Render.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The close timers still waiting, oldest first.
QList<QTimer*> closeTimers()
{
    // Qt lists children in the order they were added, which is what puts the oldest timer first.
    return qApp->findChildren<QTimer*>("notice-close", Qt::FindDirectChildrenOnly);
}

void fire(QTimer* timer)
{
    timer->start(0);  // due now: the close comes through the event loop, not a sleep
    QApplication::processEvents();
}

}  // namespace

TEST(Notice, ShownCentredBelowTheTopWithoutTakingFocus)
{
    Notice::show("Copied. Press Ctrl+V to paste it.", 3);
    Notice* n = Notice::panel();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->isVisible());
    EXPECT_TRUE(n->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(n->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(n->y(), area.top() + 24);
    EXPECT_LE(std::abs(n->geometry().center().x() - area.center().x()), 1);
    EXPECT_EQ(n->size(), Notice::fittingSize(n->text(), n->font()));
    ASSERT_EQ(closeTimers().size(), 1);
    EXPECT_EQ(closeTimers()[0]->interval(), 3000);

    Render::save(n->grab().toImage(), "notice");
    fire(closeTimers()[0]);
    EXPECT_EQ(Notice::panel(), nullptr);
}

TEST(Notice, ASecondNoticeClosesTheFirstWhoseDelayLeavesItAlone)
{
    Notice::show("first", 3);
    // A QPointer turns null when the notice is deleted, so the check below holds whether the first
    // notice is deleted or only hidden.
    QPointer<Notice> first = Notice::panel();
    Notice::show("second", 3);
    Notice* second = Notice::panel();
    ASSERT_NE(second, first.data());
    QApplication::processEvents();
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(second->text(), "second");

    // The list is taken once, before either timer fires, so index 1 still means the second
    // notice's timer afterwards.
    const auto timers = closeTimers();
    ASSERT_EQ(timers.size(), 2);
    fire(timers[0]);  // the first notice's delay ends
    EXPECT_EQ(Notice::panel(), second);
    EXPECT_TRUE(second->isVisible());
    fire(timers[1]);
    EXPECT_EQ(Notice::panel(), nullptr);
}

TEST(Notice, ThePaddingAroundTheText)
{
    const QFont font = Notice::calloutFont();
    const QSize size = Notice::fittingSize("Hello", font);
    EXPECT_EQ(size.width(), QFontMetrics(font).horizontalAdvance("Hello") + 32);
    EXPECT_EQ(size.height(), QFontMetrics(font).height() + 20);
    EXPECT_EQ(font.weight(), QFont::Medium);
}
