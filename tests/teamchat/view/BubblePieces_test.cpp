// The small shared pieces: the swiped-in time, the typing dots, the read mark
// and the bubble outline's corners.
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/BubbleShape.h"
#include "teamchat/view/DoubleCheck.h"
#include "teamchat/view/SwipeTime.h"
#include "teamchat/view/TypingDots.h"
#include "teamchat/view/TypingLabel.h"

#include <gtest/gtest.h>

TEST(BubblePieces, SwipeTimeFadesInWithTheSwipe)
{
    Defaults::shared().setText("clock.style", "24");
    TeamChatState state;
    SwipeTime time(QDateTime(QDate(2026, 3, 10), QTime(9, 5)), state);
    EXPECT_EQ(time.text(), "09:05");
    EXPECT_FALSE(time.isVisibleTo(nullptr));  // no room taken at rest
    state.look().setSwipe(25);
    EXPECT_DOUBLE_EQ(time.opacity(), 0.5);
    EXPECT_TRUE(time.isVisibleTo(nullptr));
    state.look().setSwipe(80);
    EXPECT_DOUBLE_EQ(time.opacity(), 1);
    state.look().setSwipe(0);
    EXPECT_FALSE(time.isVisibleTo(nullptr));
    SwipeTime undated(std::nullopt, state);
    state.look().setSwipe(60);
    EXPECT_FALSE(undated.isVisibleTo(nullptr));
}

TEST(BubblePieces, DotsAnimateOnlyWhileShownAndMarksAndCorners)
{
    TypingDots dots(Qt::blue, 3.5);
    EXPECT_EQ(dots.sizeHint(), QSize(16, 4));
    EXPECT_FALSE(dots.animating());
    dots.show();
    EXPECT_TRUE(dots.animating());
    dots.hide();
    EXPECT_FALSE(dots.animating());
    TypingLabel label("Mirel is typing");
    EXPECT_EQ(label.text(), "Mirel is typing");

    DoubleCheck check(false);
    EXPECT_EQ(check.size(), QSize(11, 12));
    check.setDone(true);
    EXPECT_EQ(check.size(), QSize(16, 12));

    // The sender's bottom corner is the small one.
    const QRectF r(0, 0, 100, 40);
    const QPainterPath mine = BubbleShape::path(r, true), theirs = BubbleShape::path(r, false);
    EXPECT_TRUE(mine.contains(QPointF(98, 37.5)));   // 5-point corner: filled nearly to the corner
    EXPECT_FALSE(mine.contains(QPointF(2, 37.5)));   // 16-point corner: cut away
    EXPECT_TRUE(theirs.contains(QPointF(2, 37.5)));
    EXPECT_FALSE(theirs.contains(QPointF(98, 37.5)));
    EXPECT_FALSE(mine.contains(QPointF(1.5, 1.5)));
}
