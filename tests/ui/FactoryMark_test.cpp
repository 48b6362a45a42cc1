#include "ui/FactoryMark.h"

#include "support/QtPrinting.h"
#include "support/TestPaths.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The tray's icon stands out on a dark panel and on a light one: over each, a good
// part of its pixels differ from the panel by at least 3 : 1.
TEST(FactoryMark, TheTrayIconIsSeenOnDarkAndLightPanels)
{
    for (const QColor panel : {QColor("#202020"), QColor("#000000"), QColor("#f0f0f0"), QColor("#ffffff"), QColor("#3c3c3c")}) {
        for (const int side : {16, 22, 24}) {
            QImage on(side, side, QImage::Format_RGB32);
            on.fill(panel);
            QPainter p(&on);
            p.drawPixmap(0, 0, FactoryMark::tray().pixmap(QSize(side, side)));
            p.end();
            int seen = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) seen += contrast(on.pixelColor(x, y), panel) >= 3;
            EXPECT_GT(seen, side * side / 6) << panel.name().toStdString() << " at " << side;
        }
    }
}

// Over StatusNotifierItem the icon names the theme's symbolic icon when the theme
// has it (installed in hicolor); without it, the host shows the pictures.
TEST(FactoryMark, TheTrayIconNamesTheSymbolicIconWhenTheThemeHasIt)
{
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QTemporaryDir icons;
    const QString apps = icons.path() + "/hicolor/symbolic/apps";
    ASSERT_TRUE(QDir().mkpath(apps));
    ASSERT_TRUE(QFile::copy(VESK_SOURCE_DIR + "/share/vesk/vesk-symbolic.svg", apps + "/vesk-symbolic.svg"));
    QFile index(icons.path() + "/hicolor/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=symbolic/apps\n\n[symbolic/apps]\nMinSize=8\nSize=16\nMaxSize=512\nType=Scalable\n");
    index.close();

    QIcon::setThemeSearchPaths({icons.path()});
    QIcon::setThemeName("hicolor");
    EXPECT_EQ(FactoryMark::tray().name(), "vesk-symbolic");
    QIcon::setThemeSearchPaths({icons.path() + "/none"});
    QIcon::setThemeName("hicolor2");
    EXPECT_EQ(FactoryMark::tray().name(), "");
    EXPECT_FALSE(FactoryMark::tray().isNull());
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}
