#include "ui/ThinkingDots.h"
#include "support/FakeClock.h"
#include "support/Render.h"

#include <QtMath>
#include <gtest/gtest.h>

TEST(ThinkingDots, TheBrightnessRunsFromLeftToRight)
{
    EXPECT_EQ(ThinkingDots::orange(), QColor::fromRgbF(0.85f, 0.47f, 0.34f, 1.0f));
    // At t = π/8 the first dot is at its peak; the others follow 2.1 radians apart.
    const double peak = M_PI / 8;
    EXPECT_NEAR(ThinkingDots::opacity(0, peak), 1.0, 1e-9);
    EXPECT_NEAR(ThinkingDots::opacity(1, peak + 2.1 / 4), 1.0, 1e-9);
    EXPECT_NEAR(ThinkingDots::opacity(2, peak + 4.2 / 4), 1.0, 1e-9);
    EXPECT_NEAR(ThinkingDots::opacity(0, peak + M_PI / 4), 0.3, 1e-9);
    // One round every 2π/4 seconds.
    for (double t : {0.0, 0.3, 1.1, 123.4})
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(ThinkingDots::opacity(i, t), ThinkingDots::opacity(i, t + M_PI / 2), 1e-9);
            EXPECT_GE(ThinkingDots::opacity(i, t), 0.3 - 1e-12);
            EXPECT_LE(ThinkingDots::opacity(i, t), 1.0 + 1e-12);
        }
}

TEST(ThinkingDots, AnimatesOnlyWhileShownAndFollowsTheClock)
{
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).addMSecs(qRound64(M_PI / 8 * 1000)));
    ThinkingDots dots;
    EXPECT_EQ(dots.sizeHint(), QSize(26, 6));
    EXPECT_FALSE(dots.animating());
    const QImage image = Render::grab(&dots, QSize(26, 6));
    EXPECT_TRUE(dots.animating());
    // The first dot is full orange at this moment; the last one shows the background through.
    auto far = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QColor orange = ThinkingDots::orange();
    EXPECT_LE(far(image.pixelColor(3, 3), orange), 6);
    EXPECT_GT(far(image.pixelColor(23, 3), orange), 60);
    Render::save(image, "thinking-dots");
    dots.hide();
    EXPECT_FALSE(dots.animating());
}
