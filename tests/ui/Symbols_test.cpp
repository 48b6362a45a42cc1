#include "ui/Symbols.h"
#include "ui/Symbol.h"
#include "ui/IconTile.h"
#include "support/Render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {
struct Ink {
    double coverage = 0;   // share of pixels with any ink
    bool tintedOnly = true;  // every inked pixel is the asked colour
};
Ink inkOf(const QImage& source, const QColor& colour)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 8) continue;
            ++inked;
            if (c.alpha() > 200
                && (qAbs(c.red() - colour.red()) > 3 || qAbs(c.green() - colour.green()) > 3 || qAbs(c.blue() - colour.blue()) > 3))
                ink.tintedOnly = false;
        }
    ink.coverage = double(inked) / (image.width() * image.height());
    return ink;
}
}  // namespace

TEST(Symbols, EveryKnownNameDrawsInTheAskedColour)
{
    const QColor colour(200, 40, 90);
    const QStringList names = Symbols::names();
    for (const char* needed : {"sparkles", "leaf.fill", "star.fill", "moon.stars.fill", "person.fill",
                               "person.crop.circle", "newspaper", "speaker.wave.2.fill",
                               "arrow.up.right.and.arrow.down.left", "arrow.down.left.and.arrow.up.right"})
        EXPECT_TRUE(names.contains(needed)) << needed;
    QImage sheet(names.size() * 40, 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        EXPECT_NE(Symbols::sourceOf(name), Symbols::Source::fallback) << name.toStdString();
        EXPECT_NE(Symbols::sourceOf(name), Symbols::Source::text) << name.toStdString();
        const QImage image = Symbols::image(name, colour, 48);
        EXPECT_EQ(image.size(), QSize(48, 48));
        const Ink ink = inkOf(image, colour);
        EXPECT_GT(ink.coverage, 0.12) << name.toStdString();
        EXPECT_TRUE(ink.tintedOnly) << name.toStdString();
        Symbols::paint(&painter, QRectF(i * 40 + 4, 4, 32, 32), name, Qt::black);
    }
    painter.end();
    Render::save(sheet, "symbols");
}

TEST(Symbols, ThemedNamesComeFromTheInstalledThemes)
{
    for (const char* name : {"star.fill", "person.fill", "speaker.wave.2.fill"}) {
        EXPECT_EQ(Symbols::sourceOf(name), Symbols::Source::theme) << name;
        const QString file = Symbols::themeFile(name);
        EXPECT_TRUE(QFileInfo(file).isFile()) << name;
        EXPECT_TRUE(file.contains("/Adwaita/") || file.contains("/breeze/")) << file.toStdString();
    }
    // A call is a handset: the theme's call icon, not its mobile phone.
    for (const char* name : {"phone", "phone.fill"})
        EXPECT_EQ(QFileInfo(Symbols::themeFile(name)).fileName(), "call-start-symbolic.svg") << name;
    EXPECT_EQ(Symbols::sourceOf("sparkles"), Symbols::Source::shape);
    EXPECT_TRUE(Symbols::themeFile("sparkles").isEmpty());
}

TEST(Symbols, WithoutThemesThemedNamesStillDraw)
{
    QTemporaryDir empty;
    Symbols::setThemeFoldersForTesting({empty.path()});
    EXPECT_EQ(Symbols::sourceOf("star.fill"), Symbols::Source::shape);
    const Ink ink = inkOf(Symbols::image("star.fill", Qt::blue, 32), Qt::blue);
    EXPECT_GT(ink.coverage, 0.2);
    EXPECT_TRUE(ink.tintedOnly);
    Symbols::setThemeFoldersForTesting({});
    EXPECT_EQ(Symbols::sourceOf("star.fill"), Symbols::Source::theme);
}

TEST(Symbols, UnknownNamesAndCharactersStillShowSomething)
{
    const struct { const char* name; Symbols::Source source; } cases[] = {
        {"brain.head.profile", Symbols::Source::fallback},
        {"", Symbols::Source::fallback},
        {"Star.Fill", Symbols::Source::fallback},
        {"x", Symbols::Source::fallback},
        {"\xF0\x9F\xA6\x8A", Symbols::Source::text},  // an emoji
        {"\xE2\x9C\xA8", Symbols::Source::text},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(Symbols::sourceOf(name), c.source) << c.name;
        EXPECT_GT(inkOf(Symbols::image(name, Qt::darkGreen, 48), Qt::darkGreen).coverage, 0.05) << c.name;
    }
    // A colour emoji keeps its own colours rather than the tint.
    EXPECT_FALSE(inkOf(Symbols::image(QString::fromUtf8("\xF0\x9F\xA6\x8A"), Qt::black, 48), Qt::black).tintedOnly);
}

TEST(Symbols, IconsDrawAtAnySizeAndRatio)
{
    const QIcon icon = Symbols::icon("leaf.fill", QColor(0, 160, 0), 16);
    EXPECT_FALSE(icon.isNull());
    const QPixmap one = icon.pixmap(QSize(16, 16), 1.0);
    const QPixmap two = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(one.size(), QSize(16, 16));
    EXPECT_EQ(two.size(), QSize(32, 32));
    EXPECT_GT(inkOf(two.toImage(), QColor(0, 160, 0)).coverage, 0.12);
    const QPixmap disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled);
    EXPECT_GT(inkOf(disabled.toImage(), QColor(0, 160, 0)).coverage, 0.1);
    const QImage img = disabled.toImage().convertToFormat(QImage::Format_ARGB32);
    int maxAlpha = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) maxAlpha = qMax(maxAlpha, img.pixelColor(x, y).alpha());
    EXPECT_LT(maxAlpha, 140);  // dimmed
}

// A themed name reads its icon file when the icon or the tile is made: the file
// may go before anything is painted and the theme's picture still shows.
TEST(Symbols, ThemeFilesAreReadWhenTheSymbolIsAskedForNotWhenPainted)
{
    QTemporaryDir themes;
    const QString folder = themes.path() + "/Adwaita/symbolic/status";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/starred-symbolic.svg";
    {
        // A full square, unlike the star drawn when no theme has one.
        QFile svg(file);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
                  "<rect width=\"16\" height=\"16\" fill=\"#000\"/></svg>");
    }
    Symbols::setThemeFoldersForTesting({themes.path()});
    const QIcon icon = Symbols::icon("star.fill", Qt::blue, 16);
    IconTile tile("star.fill", Qt::red, 40);
    ASSERT_TRUE(QFile::remove(file));

    EXPECT_EQ(Symbols::themeFile("star.fill"), file);
    const Ink ink = inkOf(icon.pixmap(QSize(16, 16), 2.0).toImage(), Qt::blue);
    EXPECT_GT(ink.coverage, 0.95);
    EXPECT_TRUE(ink.tintedOnly);
    const QImage grabbed = Render::grab(&tile, QSize(40, 40), 1.0);
    const QRectF box = IconTile::symbolBox(40, std::nullopt);
    for (const QPointF corner : {box.topLeft() + QPointF(1, 1), box.bottomRight() - QPointF(2, 2)})
        EXPECT_EQ(grabbed.pixelColor(corner.toPoint()), QColor(Qt::white)) << corner.x() << "," << corner.y();
    Symbols::setThemeFoldersForTesting({});
}

// A holder's symbol draws exactly what the name draws, the first time and from
// the picture it keeps, and draws anew when the colour or the size changes.
TEST(Symbols, AHeldSymbolDrawsWhatItsNameDraws)
{
    QStringList names = Symbols::names();
    names << QString::fromUtf8("\xF0\x9F\xA6\x8A") << "no.such.symbol";
    for (const QString& name : names) {
        const Symbol held(name);
        for (const auto& [colour, pixels] : {std::pair{QColor(200, 40, 90), 32}, std::pair{QColor(200, 40, 90), 32},
                                             std::pair{QColor(Qt::darkGreen), 32}, std::pair{QColor(Qt::darkGreen), 20}}) {
            QImage drawn(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter p(&drawn);
            held.paint(&p, QRectF(0, 0, pixels, pixels), colour);
            p.end();
            EXPECT_EQ(drawn, Symbols::image(name, colour, pixels)) << name.toStdString() << " " << pixels;
        }
    }
    Symbol none;
    QImage blank(8, 8, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QPainter p(&blank);
    none.paint(&p, QRectF(0, 0, 8, 8), Qt::black);
    p.end();
    EXPECT_EQ(inkOf(blank, Qt::black).coverage, 0);
}

TEST(Symbols, ABrokenThemeFileLetsTheShapeStandIn)
{
    QTemporaryDir themes;
    const QString folder = themes.path() + "/Adwaita/symbolic/status";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile svg(folder + "/starred-symbolic.svg");
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("not a picture");
    svg.close();
    Symbols::setThemeFoldersForTesting({themes.path()});
    EXPECT_EQ(Symbols::sourceOf("star.fill"), Symbols::Source::shape);
    EXPECT_GT(inkOf(Symbols::image("star.fill", Qt::blue, 32), Qt::blue).coverage, 0.2);
    Symbols::setThemeFoldersForTesting({});
}

TEST(Symbols, IconPixmapsAreDrawnOncePerNameColourSizeRatioAndMode)
{
    const QIcon icon = Symbols::icon("leaf.fill", Qt::darkGreen, 16);
    const QPixmap first = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).cacheKey(), first.cacheKey());
    // Another icon of the same symbol and colour shares the drawing.
    EXPECT_EQ(Symbols::icon("leaf.fill", Qt::darkGreen, 16).pixmap(QSize(16, 16), 2.0).cacheKey(), first.cacheKey());

    const struct { const char* what; QPixmap other; } differ[] = {
        {"ratio", icon.pixmap(QSize(16, 16), 1.0)},
        {"size", icon.pixmap(QSize(24, 24), 2.0)},
        {"colour", Symbols::icon("leaf.fill", Qt::red, 16).pixmap(QSize(16, 16), 2.0)},
        {"name", Symbols::icon("sparkles", Qt::darkGreen, 16).pixmap(QSize(16, 16), 2.0)},
        {"mode", icon.pixmap(QSize(16, 16), 2.0, QIcon::Disabled)},
    };
    for (const auto& d : differ) {
        EXPECT_NE(d.other.cacheKey(), first.cacheKey()) << d.what;
        EXPECT_GT(d.other.width(), 0) << d.what;
    }
    EXPECT_EQ(first.devicePixelRatio(), 2.0);
}

// Close and remove buttons show a circled ×, the picture's hover a magnifying
// glass: the look the names promise, whatever the installed icon themes draw.
TEST(Symbols, TheCircledCrossAndTheMagnifierLookAsNamed)
{
    const auto inked = [](const QImage& image, double x, double y) {
        return image.pixelColor(int(x * image.width() / 24), int(y * image.height() / 24)).alpha() > 128;
    };
    // Ink somewhere within a unit and a half of the point.
    const auto near = [&](const QImage& image, double x, double y) {
        for (double dx = -1.5; dx <= 1.5; dx += 0.25)
            for (double dy = -1.5; dy <= 1.5; dy += 0.25)
                if (inked(image, x + dx, y + dy)) return true;
        return false;
    };
    const QImage cross = Symbols::image("xmark.circle.fill", Qt::black, 48).convertToFormat(QImage::Format_ARGB32);
    Render::save(cross, "symbol-xmark-circle-fill");
    // A full disk all round, the cross cut out of it: clear along the diagonals, ink between them.
    for (const auto& [x, y] : {std::pair{12.0, 2.5}, {12.0, 21.5}, {2.5, 12.0}, {21.5, 12.0}, {12.0, 7.0}, {7.0, 12.0}})
        EXPECT_TRUE(inked(cross, x, y)) << "ink at " << x << "," << y;
    for (const auto& [x, y] : {std::pair{12.0, 12.0}, {9.0, 9.0}, {15.0, 15.0}, {15.0, 9.0}, {9.0, 15.0}})
        EXPECT_FALSE(inked(cross, x, y)) << "cut at " << x << "," << y;

    for (const char* name : {"plus.magnifyingglass", "minus.magnifyingglass"}) {
        const QImage glass = Symbols::image(name, Qt::black, 48).convertToFormat(QImage::Format_ARGB32);
        Render::save(glass, QString("symbol-") + name);
        // The glass's rim, the handle to the lower right, clear corners elsewhere.
        EXPECT_TRUE(near(glass, 10, 3)) << name;
        EXPECT_TRUE(near(glass, 3, 10)) << name;
        EXPECT_TRUE(inked(glass, 19.5, 19.5)) << name;
        EXPECT_FALSE(inked(glass, 21.5, 2.5)) << name;
        EXPECT_FALSE(inked(glass, 2.5, 21.5)) << name;
        EXPECT_TRUE(inked(glass, 7.5, 10)) << name;  // the bar across the glass
        EXPECT_EQ(inked(glass, 10, 7.5), std::string(name) == "plus.magnifyingglass") << name;
    }
}

// The usage window's "Requests not counted": a ring round a question mark, not a theme's
// dark diamond, which reads as the replacement character "�".
TEST(Symbols, TheCircledQuestionMarkIsARingNotADiamond)
{
    const QImage mark = Symbols::image("questionmark.circle", Qt::black, 48).convertToFormat(QImage::Format_ARGB32);
    Render::save(mark, "symbol-questionmark-circle");
    const auto inked = [&](double x, double y) {
        return mark.pixelColor(int(x * mark.width() / 24), int(y * mark.height() / 24)).alpha() > 128;
    };
    // The ring at its four ends; clear inside it beside the mark, where a diamond is dark.
    for (const auto& [x, y] : {std::pair{12.0, 1.5}, {12.0, 22.5}, {1.5, 12.0}, {22.5, 12.0}})
        EXPECT_TRUE(inked(x, y)) << "ring at " << x << "," << y;
    for (const auto& [x, y] : {std::pair{5.0, 12.0}, {19.0, 12.0}, {6.0, 17.0}, {18.0, 17.0}})
        EXPECT_FALSE(inked(x, y)) << "clear at " << x << "," << y;
    // The hook and the dot.
    EXPECT_TRUE(inked(12.0, 6.0));
    EXPECT_TRUE(inked(12.0, 17.6));
    EXPECT_FALSE(inked(12.0, 15.75)) << "a gap between the hook and the dot";
}
