#include "shell/Menus.h"

#include "app/Flavor.h"
#include "shell/Shortcuts.h"
#include "support/DataFolder.h"
#include "support/FakePermissionProbe.h"
#include "app/AppName.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

QStringList shownTitles(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

}  // namespace

TEST(Menus, TheTrayItemCarriesTheMenuInTromble)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tromble");
    FakePermissionProbe probe;
    probe.setAccessibility(true);
    DataFolder(TestHome::dataFolder()).agent("chat");

    Menus::install();
    Menus::install();
    ASSERT_NE(Menus::tray(), nullptr);
    EXPECT_EQ(Menus::tray()->contextMenu(), Menus::trayMenu());
    EXPECT_FALSE(Menus::tray()->icon().isNull());
    EXPECT_TRUE(Shortcuts::installed());
    // No tray host runs offscreen: one line says so.
    EXPECT_EQ(TestHome::readLog().count("menus: no tray host"), 1);

    QMenu* menu = Menus::trayMenu();
    menu->popup({0, 0});
    const QStringList titles = shownTitles(menu);
    EXPECT_EQ(titles.first(), "Talk to Mirel: talk keys on");
    EXPECT_EQ(titles.last(), "Quit " + AppName::shown());
    EXPECT_TRUE(titles.contains("Screenshots need Screen Recording: allow…"));
    EXPECT_TRUE(titles.contains("Permissions…"));
    EXPECT_FALSE(titles.contains("Screenshots and paste need Accessibility: allow…"));
    Render::save(menu->grab().toImage(), "tray-menu-screen-missing");

    // Granted while open: the open menu follows.
    probe.setScreen(true);
    probe.announceAccessibility(true);
    EXPECT_FALSE(shownTitles(menu).contains("Permissions…"));
    menu->hide();
}

TEST(Menus, OstrillaHasNoTrayItem)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "ostrilla");
    ASSERT_EQ(Flavor::current(), Flavor::ostrilla);
    Menus::install();
    EXPECT_EQ(Menus::tray(), nullptr);
    EXPECT_TRUE(Shortcuts::installed());
    EXPECT_FALSE(TestHome::readLog().contains("menus: no tray host"));
}
