// Draws a sample of the shared pieces offscreen and checks the pixels: each
// tile keeps its colour, each symbol puts ink on it, the badge is red and the
// fuel bar draws its stretches and legend.
#include "ui/FuelBar.h"
#include "ui/IconTile.h"
#include "app/Palette.h"
#include "ui/UnreadBadge.h"
#include "support/Render.h"
#include "platform/Defaults.h"

#include <QWidget>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

constexpr qreal ratio = 2.0;
constexpr int tileSize = 44;

QColor at(const QImage& image, qreal x, qreal y)
{
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

int distance(const QColor& a, const QColor& b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// The share of pixels in a rectangle (in points) for which `test` holds.
template <class Test>
double share(const QImage& image, const QRectF& rect, Test test)
{
    int hits = 0, all = 0;
    for (int y = int(rect.top() * ratio); y < int(rect.bottom() * ratio); ++y)
        for (int x = int(rect.left() * ratio); x < int(rect.right() * ratio); ++x, ++all)
            if (test(image.pixelColor(x, y))) ++hits;
    return all ? double(hits) / all : 0;
}

}  // namespace

TEST(LookRender, SharedPiecesDrawCompletely)
{
    Defaults::shared().remove("fuel.unit");
    using Palette::System;
    using Palette::Tone;
    const struct { const char* symbol; QColor color; bool white; } tiles[] = {
        {"sparkles", Palette::system(System::indigo, Tone::light), true},
        {"leaf.fill", Palette::system(System::green, Tone::light), true},
        {"star.fill", Palette::system(System::pink, Tone::light), true},
        {"moon.stars.fill", Palette::system(System::purple, Tone::light), true},
        {"person.fill", Palette::orbit(Tone::light), true},
        {"person.crop.circle", Palette::member(Tone::light), true},
        {"newspaper", Palette::system(System::red, Tone::light), true},
        {"speaker.wave.2.fill", Palette::chat(Tone::light), true},
        {"arrow.down.left.and.arrow.up.right", Palette::lead(Tone::light), true},
        {"brain.head.profile", Palette::task(Tone::light), true},  // unknown to the table: a visible mark
        {"\xF0\x9F\xA6\x8A", Palette::working(Tone::light), false},  // an emoji given as the icon
    };

    QWidget sheet;
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, Palette::background(Tone::light));
    pal.setColor(QPalette::WindowText, Qt::black);
    sheet.setPalette(pal);
    sheet.setAutoFillBackground(true);
    int x = 12;
    QList<QPoint> origins;
    for (const auto& t : tiles) {
        auto* tile = new IconTile(QString::fromUtf8(t.symbol), t.color, tileSize, std::nullopt, &sheet);
        tile->move(x, 12);
        origins << QPoint(x, 12);
        x += tileSize + 10;
    }
    auto* fitted = new IconTile("star.fill", Palette::watch(Tone::light), tileSize, 0.7, &sheet);
    fitted->move(x, 12);
    auto* badge = new UnreadBadge(12, &sheet);
    badge->move(12, 72);
    auto* bigBadge = new UnreadBadge(20, &sheet);
    bigBadge->move(40, 68);
    const QList<FuelBar::Part> parts{
        {"Research", Fuel{1.2, 15500}, Palette::orbit(Tone::light)},
        {"Writing", Fuel{0.5, 8000}, Palette::watch(Tone::light)},
        {"Review", Fuel{0.0, 0}, Palette::task(Tone::light)},
        {"Notes", Fuel{0.1, 1500}, Palette::working(Tone::light)},
    };
    auto* bar = new FuelBar(parts, true, &sheet);
    bar->setGeometry(12, 100, 420, bar->sizeHint().height());

    const QImage image = Render::grab(&sheet, QSize(x + tileSize + 12, 100 + bar->height() + 12), ratio);
    const QString path = Render::save(image, "look-sample");
    std::cout << "render: " << path.toStdString() << std::endl;

    for (int i = 0; i < int(std::size(tiles)); ++i) {
        const auto& t = tiles[i];
        const QPoint o = origins[i];
        // Beside the symbol the tile shows its colour, half-way down its gradient.
        const QColor expected = mix(Palette::gradientTop(t.color), t.color, 0.5);
        EXPECT_LE(distance(at(image, o.x() + tileSize * 0.12, o.y() + tileSize * 0.5), expected), 6) << t.symbol;
        // The symbol puts plenty of ink on the tile; a white one in white.
        const QRectF box = IconTile::symbolBox(tileSize, std::nullopt).translated(o);
        const double inked = share(image, box, [&](const QColor& c) { return distance(c, t.color) > 60; });
        EXPECT_GT(inked, 0.12) << t.symbol;
        if (t.white) {
            EXPECT_GT(share(image, box, [](const QColor& c) { return qMin(c.red(), qMin(c.green(), c.blue())) > 235; }), 0.08)
                << t.symbol;
        } else {
            // Colour emoji keep their colours: plenty of ink that is neither white nor the tile.
            EXPECT_GT(share(image, box, [&](const QColor& c) { return distance(c, Qt::white) > 60 && distance(c, t.color) > 60; }),
                      0.08);
        }
    }
    // The fitted tile draws its symbol larger: ink reaches beyond the usual box.
    const QRectF usual = IconTile::symbolBox(tileSize, std::nullopt).translated(x, 12);
    const QRectF wide = IconTile::symbolBox(tileSize, 0.7).translated(x, 12);
    EXPECT_GT(share(image, QRectF(wide.left(), usual.top(), usual.left() - wide.left(), usual.height()),
                    [](const QColor& c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; }), 0.02);

    // The badges are red dots on the background.
    EXPECT_LE(distance(at(image, 18, 78), UnreadBadge::color()), 2);
    EXPECT_LE(distance(at(image, 50, 78), UnreadBadge::color()), 2);
    EXPECT_LE(distance(at(image, 40.5, 68.5), Palette::background(Tone::light)), 40);  // outside the circle

    // The bar: a stretch per part that spent something, in its colour; the legend's texts in ink.
    const QList<FuelBar::Segment> segments = FuelBar::segments(parts, bar->width(), false);
    ASSERT_EQ(segments.size(), 3);
    for (const auto& s : segments) {
        const QPointF mid = s.rect.center() + QPointF(bar->x(), bar->y());
        const QColor colour = parts[s.part].color;
        EXPECT_LE(distance(at(image, mid.x(), mid.y()), mix(Palette::gradientTop(colour), colour, 0.5)), 12) << s.part;
    }
    const QRectF legendRow(bar->x(), bar->y() + FuelBar::barHeight + FuelBar::stackSpacing, bar->width(),
                           bar->height() - FuelBar::barHeight - FuelBar::stackSpacing);
    EXPECT_GT(share(image, legendRow, [](const QColor& c) { return c.red() < 120 && c.green() < 120 && c.blue() < 120; }), 0.02);
    EXPECT_LE(distance(at(image, bar->x() + FuelBar::dotSize / 2, legendRow.center().y()), parts[0].color), 20);
}
