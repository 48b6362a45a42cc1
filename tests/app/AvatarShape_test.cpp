#include "app/AvatarShape.h"
#include "app/Mirel.h"
#include "support/Render.h"

#include <QImage>
#include <QPainter>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(AvatarShape, Outlines)
{
    const QRectF square(0, 0, 512, 512);
    // The leaf's vein is cut out of it; the star's tips reach out to radius 175.
    const QPainterPath leaf = AvatarShape{1}.path(square);
    EXPECT_TRUE(leaf.contains(QPointF(200, 330)));
    EXPECT_FALSE(leaf.contains(QPointF(255, 258.75)));  // on the vein, half-way along
    const QPainterPath star = AvatarShape{2}.path(square);
    EXPECT_TRUE(star.contains(QPointF(256, 100)));
    EXPECT_FALSE(star.contains(QPointF(256, 270 + 80)));  // between two lower tips
    // Other looks draw the sparkles; the outline scales with the rectangle's width and follows its origin.
    const QPainterPath odd = AvatarShape{12}.path(square), zero = AvatarShape{0}.path(square);
    EXPECT_EQ(odd.boundingRect(), zero.boundingRect());
    const QPainterPath small = AvatarShape{0}.path(QRectF(10, 20, 128, 999));
    EXPECT_NEAR(small.boundingRect().width(), zero.boundingRect().width() / 4, 1e-6);
    EXPECT_NEAR(small.boundingRect().top(), 20 + zero.boundingRect().top() / 4, 1e-6);

    // A sheet of the four avatars, to look at.
    QImage sheet(4 * 128, 128, QImage::Format_ARGB32);
    for (int i = 0; i < 4; ++i) {
        QPainter p(&sheet);
        p.drawImage(QRect(i * 128, 0, 128, 128), Mirel::avatar(i));
    }
    Render::save(sheet, "mirel-looks");
}
