// The composed pictures of the render mode, drawn and checked by their pixels:
// every mark and the tray image put ink where the mark is and none where it is
// not, and every look fills its tile in its colour with a white outline.
#include "shell/RenderSceneAvatars.h"
#include "shell/RenderSceneMarks.h"
#include "shell/Rendering.h"
#include "app/Appearance.h"
#include "app/Mirel.h"
#include "base/Files.h"
#include "support/FakeColorScheme.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "RenderingTest.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

int distance(const QColor& a, const QColor& b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

// The pixel that covers the point.
QColor pixelAt(const QImage& image, const QPointF& point)
{
    return image.pixelColor(int(point.x()), int(point.y()));
}

// Draws `name` through the mode and reads the picture back from its file.
QImage drawn(const QString& name)
{
    QuickSettle settle;
    const QString path = TestHome::path() + "/" + name + ".png";
    Rendering::write(name, path);
    const auto bytes = Files::contents(path);
    if (!bytes.hasValue()) return {};
    const QImage image = QImage::fromData(*bytes, "PNG");
    Render::save(image, "render-" + name);
    return image;
}

// The share of pixels in `rect` within 8 levels of `colour`.
double share(const QImage& image, const QRectF& rect, const QColor& colour)
{
    int hits = 0, all = 0;
    for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
        for (int x = int(rect.left()); x < int(rect.right()); ++x, ++all)
            if (distance(image.pixelColor(x, y), colour) <= 8) ++hits;
    return all ? double(hits) / all : 0;
}

// Which pixels of `rect` are white, row by row.
QByteArray whiteMask(const QImage& image, const QRectF& rect)
{
    QByteArray mask;
    for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
        for (int x = int(rect.left()); x < int(rect.right()); ++x)
            mask += distance(image.pixelColor(x, y), Qt::white) <= 8 ? '1' : '0';
    return mask;
}

struct Look {
    const char* suffix;
    bool dark;
};
const Look looks[] = {{"-light", false}, {"-dark", true}};

}  // namespace

TEST(RenderingPictures, MarksPutInkOnlyWhereTheMarkIs)
{
    FakeColorScheme desktop;
    // Points of the mark's 18-unit square: inside (a wall, the chimney, the
    // first tooth of the roof) and outside (above the roof, the door, beside it).
    const QPointF inside[] = {{4, 14}, {13.8, 4}, {2.5, 10}, {14, 15}};
    const QPointF outside[] = {{10.5, 4}, {8.6, 15.5}, {0.5, 9}, {17.5, 10}};
    for (const Look& look : looks) {
        const QImage image = drawn(QString("marks") + look.suffix);
        ASSERT_EQ(image.size(), RenderSceneMarks::frame) << look.suffix;
        const QPalette palette = Appearance::palette(look.dark);
        const QColor ink = palette.color(QPalette::WindowText), ground = palette.color(QPalette::Window);
        ASSERT_GT(distance(ink, ground), 100);

        const QList<QRectF> places = RenderSceneMarks::places(RenderSceneMarks::frame);
        ASSERT_EQ(places.size(), 4);
        EXPECT_EQ(places[2].size(), QSizeF(72, 72));
        for (const QRectF& place : places) {
            const qreal unit = place.width() / 18;
            for (const QPointF& p : inside) {
                const QPointF at = place.topLeft() + p * unit;
                EXPECT_LE(distance(pixelAt(image, at), ink), 8)
                    << look.suffix << " " << place.width() << " in " << p.x() << "," << p.y();
            }
            for (const QPointF& p : outside) {
                const QPointF at = place.topLeft() + p * unit;
                EXPECT_LE(distance(pixelAt(image, at), ground), 8)
                    << look.suffix << " " << place.width() << " out " << p.x() << "," << p.y();
            }
        }
        // The padding and the gaps between the pictures are bare ground.
        const QRectF gaps[] = {{0, 0, 260, 20}, {0, 92, 260, 20}, {0, 0, 20, 112}, {240, 0, 20, 112},
                               {places[0].right() + 1, 20, 22, 72}, {places[2].right() + 1, 20, 22, 72}};
        for (const QRectF& gap : gaps) EXPECT_EQ(share(image, gap, ground), 1.0) << look.suffix;
        // The tray image is the same mark, as large as the smallest.
        const QRectF small = places[0], tray = places[3];
        EXPECT_NEAR(share(image, tray, ink), share(image, small, ink), 0.08) << look.suffix;
    }
}

TEST(RenderingPictures, AvatarsShowEachLookInItsColourWithAWhiteOutline)
{
    FakeColorScheme desktop;
    for (const Look& look : looks) {
        const QImage image = drawn(QString("avatars") + look.suffix);
        ASSERT_EQ(image.size(), RenderSceneAvatars::frame) << look.suffix;
        const QColor ground = Appearance::palette(look.dark).color(QPalette::Window);
        const Palette::Tone tone = look.dark ? Palette::Tone::dark : Palette::Tone::light;

        const QList<QRectF> tiles = RenderSceneAvatars::tiles(RenderSceneAvatars::frame);
        ASSERT_EQ(tiles.size(), 4);
        EXPECT_EQ(tiles.first(), QRectF(16, 16, 160, 160));
        EXPECT_EQ(tiles.last(), QRectF(544, 16, 160, 160));
        for (int i = 0; i < tiles.size(); ++i) {
            const QColor colour = Mirel::looks().at(i).color(tone);
            EXPECT_GT(share(image, tiles[i], colour), 0.4) << look.suffix << " look " << i;
            EXPECT_GT(share(image, tiles[i], Qt::white), 0.05) << look.suffix << " look " << i;
            EXPECT_LE(distance(image.pixelColor(tiles[i].topLeft().toPoint() + QPoint(1, 1)), colour), 8);
            EXPECT_EQ(share(image, tiles[i], ground), 0.0) << look.suffix << " look " << i;
        }
        // The four outlines differ from each other.
        for (int i = 0; i < tiles.size(); ++i)
            for (int j = i + 1; j < tiles.size(); ++j)
                EXPECT_NE(whiteMask(image, tiles[i]), whiteMask(image, tiles[j])) << look.suffix << " " << i << " " << j;
        const QRectF gaps[] = {{0, 0, 720, 16}, {0, 176, 720, 16}, {0, 0, 16, 192}, {176, 16, 16, 160}, {704, 0, 16, 192}};
        for (const QRectF& gap : gaps) EXPECT_EQ(share(image, gap, ground), 1.0) << look.suffix;
    }
}

TEST(RenderingPictures, ScreenshotsShowThePermissionDiagnostics)
{
    FakeColorScheme desktop;
    const QImage image = drawn("screenshots");
    ASSERT_EQ(image.size(), QSize(680, 420));
    // Text and controls: far more than one colour in the upper part of the form.
    QSet<QRgb> colours;
    for (int y = 0; y < 200; y += 2)
        for (int x = 0; x < 680; x += 2) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}
