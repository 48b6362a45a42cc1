/*
 * Checks that an encoded image decodes to the same pixels and that a null image encodes to
 * nothing.
 */
#include "platform/Png.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(Png, EncodesPixelsThatDecodeBackTheSame)
{
    QImage image(7, 5, QImage::Format_ARGB32);
    // Half transparent, so a lost or altered alpha channel would show.
    image.fill(QColor(10, 200, 30, 128));
    image.setPixelColor(3, 2, QColor(250, 0, 90));
    const QByteArray png = Png::encode(image);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG"));
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image);
}

TEST(Png, ANullImageGivesNoBytes)
{
    EXPECT_TRUE(Png::encode(QImage()).isEmpty());
}
