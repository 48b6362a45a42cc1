// The program's icon: the SVG shipped beside the program becomes every window's
// icon, and with it the collapsed dock's picture and the "dock-icon" scene's first cell.
#include "shell/AppIcon.h"
#include "shell/Rendering.h"
#include "base/Files.h"
#include "platform/AppInfo.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "RenderingTest.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The icon's blue ground: blue and little red; neither the scene's own ground nor
// the grey square the dock draws without an icon.
bool iconBlue(const QColor& c) { return c.blue() > 190 && c.red() < 100; }

int blueIn(const QImage& image, const QRect& rect)
{
    int hits = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (iconBlue(image.pixelColor(x, y))) ++hits;
    return hits;
}

// Puts the window icon the test found back.
struct KeepWindowIcon {
    QIcon before = QApplication::windowIcon();
    ~KeepWindowIcon() { QApplication::setWindowIcon(before); }
};

}  // namespace

TEST(AppIcon, TheShippedIconIsEveryWindowsIcon)
{
    KeepWindowIcon keep;
    // The build copies share/vesk beside the programs, where the test finds it too.
    const QString file = AppIcon::path();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QFileInfo(file).fileName(), "vesk.svg");
    EXPECT_EQ(QFileInfo(file).absolutePath(), *AppInfo::resourcesFolder());

    AppIcon::install();
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    QWidget window;
    ASSERT_FALSE(window.windowIcon().isNull());
    const QImage drawn = window.windowIcon().pixmap(QSize(64, 64)).toImage();
    ASSERT_EQ(drawn.size(), QSize(64, 64));
    // The ground fills the square but its rounded corners; the white mark stands on it.
    EXPECT_TRUE(iconBlue(drawn.pixelColor(32, 6))) << drawn.pixelColor(32, 6).name().toStdString();
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(drawn.pixelColor(42, 24), QColor(Qt::white));  // the chimney
    EXPECT_TRUE(iconBlue(drawn.pixelColor(20, 24))) << "the sky beside the chimney";

    // The scene's first cell is the icon, the second the collapsed dock showing it.
    QuickSettle settle;
    const QString out = TestHome::path() + "/dock-icon.png";
    Rendering::write("dock-icon", out);
    const QImage scene = QImage::fromData(Files::read(out).value_or(QByteArray()), "PNG");
    ASSERT_EQ(scene.size(), QSize(640, 190));
    EXPECT_GT(blueIn(scene, QRect(53, 0, 120, 130)), 1500);
    EXPECT_GT(blueIn(scene, QRect(191, 0, 120, 130)), 1500);
}

TEST(AppIcon, WithoutTheFileNoIconAndALogLine)
{
    KeepWindowIcon keep;
    ASSERT_TRUE(QDir().mkpath(TestHome::path() + "/shipped"));
    AppInfo::setForTesting(QJsonObject{{"VeskResourcesPath", TestHome::path() + "/shipped"}});
    EXPECT_EQ(AppIcon::path(), "");
    EXPECT_TRUE(AppIcon::load().isNull());
    AppIcon::install();
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    EXPECT_TRUE(TestHome::readLog().contains("app: no icon in the resources folder")) << TestHome::readLog().toStdString();
}

// Drawn at the size asked, in the four sizes a window sends its icon in, and greyed
// when disabled; a file that is no SVG gives no icon.
TEST(AppIcon, DrawsAtEachSizeAskedAndAFileThatIsNoPictureGivesNone)
{
    const QIcon icon = AppIcon::load();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
    for (const int side : {16, 48, 128}) {
        const QImage drawn = icon.pixmap(QSize(side, side)).toImage();
        ASSERT_EQ(drawn.size(), QSize(side, side)) << side;
        EXPECT_TRUE(iconBlue(drawn.pixelColor(side / 2, side / 10 + 1))) << side;
        EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0) << side;
    }
    const QImage disabled = icon.pixmap(QSize(64, 64), QIcon::Disabled).toImage();
    ASSERT_EQ(disabled.size(), QSize(64, 64));
    EXPECT_FALSE(iconBlue(disabled.pixelColor(32, 6))) << disabled.pixelColor(32, 6).name().toStdString();

    ASSERT_TRUE(QDir().mkpath(TestHome::path() + "/shipped"));
    ASSERT_TRUE(Files::writeAtomic(TestHome::path() + "/shipped/vesk.svg", "not a picture", Files::Private));
    AppInfo::setForTesting(QJsonObject{{"VeskResourcesPath", TestHome::path() + "/shipped"}});
    EXPECT_TRUE(AppIcon::load().isNull());
}
