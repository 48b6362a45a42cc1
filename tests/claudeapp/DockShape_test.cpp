#include "claudeapp/Overlay.h"
#include "claudeapp/view/DockEntry.h"
#include "claudeapp/view/OverlayView.h"
#include "claudeapp/view/OverlayWindow.h"
#include "support/DataFolder.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeForeignWindows.h"
#include "support/FakeWorkspaces.h"
#include "support/TestHome.h"
#include "app/Palette.h"
#include "platform/Defaults.h"
#include "support/FakeColorScheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The solid pixels of everything the window draws, children and all.
QRegion wholeDrawing(QWidget& window)
{
    const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRegion out;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) >= 160) out += QRect(x, y, 1, 1);
    return out;
}

}  // namespace

// On a desktop that cannot blend it, the dock's shape is its drawing, tiles, badges and
// tab included, expanded and collapsed, light and dark.
TEST(DockShape, TheDockIsShapedToAllItDraws)
{
    FakeAppRegistry apps;
    FakeForeignWindows windows;
    FakeWorkspaces workspaces;
    FakeColorScheme desktop;
    workspaces.blends = false;
    DataFolder data(TestHome::dataFolder());
    for (const char* name : {"chat", "scout", "writer", "tracker", "helper"}) data.agent(name, "An agent.");
    data.run("scout", "20261214-090000").status("done");
    data.run("writer", "20261214-100000").status("working");
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        Defaults::shared().setText("appearance", appearance);
        std::unique_ptr<QObject> live(DockEntry::create());
        Overlay* overlay = Overlay::current();
        ASSERT_TRUE(overlay);
        QCoreApplication::processEvents();  // the panel comes in the next turn
        auto* window = dynamic_cast<OverlayWindow*>(overlay->panel());
        ASSERT_TRUE(window);
        for (const bool expanded : {true, false}) {
            SCOPED_TRACE(expanded ? "expanded" : "collapsed");
            overlay->setExpanded(expanded);
            for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->mask() == wholeDrawing(*window); }, 5000));
            EXPECT_FALSE(window->mask().isEmpty());
        }
        delete window;
    }
}
