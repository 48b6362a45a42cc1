#include "shell/Menus.h"
#include "agents/AgentStore.h"
#include "calls/AgentCall.h"

#include "app/Flavor.h"
#include "shell/Shortcuts.h"
#include "support/DataFolder.h"
#include "support/FakePermissionProbe.h"
#include "app/AppName.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QLayout>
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
    ASSERT_NE(Menus::menuWindow(), nullptr);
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

TEST(Menus, WithoutATrayHostTheMenuHasAWindowOfItsOwn)
{
    // Offscreen there is no tray host, as on a desktop without one.
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tavlin");
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QList<QObject*> kept;
    Menus::install([&kept](QObject* object) { kept << object; });
    QWidget* window = Menus::menuWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), AppName::shown());
    // Made in this order and handed to the owner, which destroys them newest first.
    EXPECT_EQ(kept, (QList<QObject*>{Menus::trayMenu(), Menus::tray(), window}));
    const auto* mark = window->findChild<QLabel*>("menuWindowMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->pixmap().isNull());

    // Its bar holds the tray's menu under the program's name, with the menu's rows.
    const auto* bar = window->findChild<QMenuBar*>("menuWindowBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().first()->menu(), Menus::trayMenu());
    EXPECT_EQ(bar->actions().first()->text(), AppName::shown());
    QMenu* menu = Menus::trayMenu();
    menu->popup({0, 0});
    const QStringList titles = shownTitles(menu);
    EXPECT_TRUE(titles.contains("Usage…"));
    EXPECT_TRUE(titles.contains("Settings…"));
    EXPECT_EQ(titles.last(), "Quit " + AppName::shown());
    menu->hide();
    EXPECT_EQ(TestHome::readLog().count("menus: no tray host; the menu is in a window of its own"), 1);
    Render::save(window->grab().toImage(), "menu-window");

    // All it holds fits: nothing is cut at its bottom edge.
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
    for (const QLabel* label : window->findChildren<QLabel*>())
        EXPECT_LE(label->geometry().bottom(), window->height() - window->layout()->contentsMargins().bottom())
            << label->objectName().toStdString();

    // Ctrl+Q, which its Quit shows, works in the window without the menu open.
    auto* quit = window->findChild<QShortcut*>("menuWindowQuit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->key(), QKeySequence("Ctrl+Q"));
    QSignalSpy quitting(quit, &QShortcut::activated);
    QSignalSpy quittingBeside(quit, &QShortcut::activatedAmbiguously);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitting.count() + quittingBeside.count(), 1);
    // As a signal does, the Quit leaves its line.
    EXPECT_EQ(TestHome::readLog().count(" app: quitting on Quit\n"), 1) << TestHome::readLog().toStdString();

    // A second launch brings a closed window back.
    window->close();
    EXPECT_FALSE(window->isVisible());
    Menus::showMenuWindow();
    EXPECT_TRUE(window->isVisible());
}

TEST(Menus, OstrillaHasNoTrayItem)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "ostrilla");
    ASSERT_EQ(Flavor::current(), Flavor::ostrilla);
    Menus::install();
    EXPECT_EQ(Menus::tray(), nullptr);
    EXPECT_EQ(Menus::menuWindow(), nullptr);
    EXPECT_TRUE(Shortcuts::installed());
    EXPECT_FALSE(TestHome::readLog().contains("menus: no tray host"));
}

// A call in progress shows on the tray's item, made before the call object or after.
TEST(Menus, TheTrayItemShowsACallInProgress)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tromble");
    DataFolder(TestHome::dataFolder()).agent("chat");
    Menus::install();
    ASSERT_NE(Menus::tray(), nullptr);
    EXPECT_EQ(Menus::tray()->toolTip(), AppName::shown());
    AgentCall& call = AgentCall::shared();
    call.preview(ChatID::mirel(), AgentStore::shared(), false, false);
    EXPECT_EQ(Menus::tray()->toolTip(), AppName::shown() + ": on a call with Mirel");
    // The picture with its dot, not a themed symbol without it.
    EXPECT_EQ(Menus::tray()->icon().name(), "");
    Render::save(Menus::tray()->icon().pixmap(48).toImage(), "tray-on-call");
    QMenu* menu = Menus::trayMenu();
    menu->popup({0, 0});
    EXPECT_EQ(shownTitles(menu).mid(0, 2), (QStringList{"On a call with Mirel", "Show the Call"}));
    menu->hide();
    call.end();
    EXPECT_EQ(Menus::tray()->toolTip(), AppName::shown());
}
