// The menu's own window (no tray host) beside the program's other windows on a private
// X server with openbox: it stays on top, so it keeps clear of their controls.
#include "app/AppName.h"
#include "platform/Accessibility.h"
#include "support/AccessibilityBus.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QRect>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace menuwindow {

constexpr int kWaitMenuWindow = 60000;  // a bound on events; nothing waits for time to pass

// The first showing control of the program named `name` with `role` (any: -1), where it is on the screen.
std::optional<QRect> control(qint64 pid, int role, const QString& name)
{
    std::optional<QRect> found;
    bool done = false;
    Accessibility::Limits limits;
    limits.fields = Accessibility::fieldFrame;
    Accessibility::shared().read(pid, Accessibility::Start::app, limits, [&](const Accessibility::Snapshot& s) {
        for (const Accessibility::Element& e : s.elements)
            if (!found && (role < 0 || e.role == role) && e.name == name && e.frame && !e.frame->isEmpty()
                && e.has(Accessibility::stateShowing))
                found = *e.frame;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMenuWindow)) return std::nullopt;
    return found;
}

// Where every showing control of the program with `role` is on the screen, by name.
QList<std::pair<QString, QRect>> controls(qint64 pid, int role)
{
    QList<std::pair<QString, QRect>> found;
    bool done = false;
    Accessibility::Limits limits;
    limits.fields = Accessibility::fieldFrame;
    Accessibility::shared().read(pid, Accessibility::Start::app, limits, [&](const Accessibility::Snapshot& s) {
        for (const Accessibility::Element& e : s.elements)
            if (e.role == role && e.frame && !e.frame->isEmpty() && e.has(Accessibility::stateShowing))
                found.append({e.name, *e.frame});
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMenuWindow)) return {};
    return found;
}

// A window's area with the manager's frame, from xdotool (which tells the client's).
QRect framed(const QString& display, const QString& id)
{
    QMap<QString, int> v;
    for (const QString& line : xdotoolOutput(display, {"getwindowgeometry", "--shell", id}).split(u'\n'))
        v.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    // openbox's title bar and borders: generous, so a frame is never read too small.
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT")).adjusted(-4, -32, 4, 4);
}

// Whether a pop-up (a viewable override-redirect window, as menus are) lies at `point`.
bool popupAt(const QString& display, const QPoint& point)
{
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return false;
    bool found = false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        found = a && g && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE
            && QRect(g->x, g->y, g->width, g->height).contains(point);
        std::free(a);
        std::free(g);
    }
    std::free(tree);
    return found;
}

QString placeText(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace menuwindow

using namespace menuwindow;

// The hub filling the screen has its Filter button at the foot of its sidebar, in the
// corner the menu's window first takes: the button stays in view and a click reaches it.
TEST(MenuWindowOnDesktop, TheHubsFilterButtonIsNotUnderTheMenuWindow)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    TestHome::pastFirstRun();  // no start-up alert or wizard in front
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    const QString display = server.display();
    AccessibilityBus bus(display);
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH, {"--fleet"}));
    const auto end = qScopeGuard([&] {
        app.terminate();
        app.waitForFinished(kWaitMenuWindow);
    });
    const QString menuTitle = "^" + QRegularExpression::escape(AppName::shown()) + "$";
    QString hub, menu;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        hub = xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Teamwork$"}).section(u'\n', 0, 0);
        menu = xdotoolOutput(display, {"search", "--onlyvisible", "--name", menuTitle}).section(u'\n', 0, 0);
        return (!hub.isEmpty() && !menu.isEmpty()) || app.state() == QProcess::NotRunning;
    }, kWaitMenuWindow)) << TestHome::readLog().toStdString();
    ASSERT_EQ(app.state(), QProcess::Running) << TestHome::readLog().toStdString();

    // Once the hub has filled the screen and the windows have settled.
    std::optional<QRect> filter;
    QRect m;
    const bool clear = QTest::qWaitFor([&] {
        filter = control(app.processId(), Accessibility::rolePushButton, "Filter");
        m = framed(display, menu);
        return filter && framed(display, hub).height() >= 1000 && !m.intersects(*filter);
    }, 30000);
    ASSERT_TRUE(filter) << "no Filter button\n" << TestHome::readLog().toStdString();
    EXPECT_TRUE(clear) << "Filter " << placeText(*filter).toStdString() << ", menu window " << placeText(m).toStdString();

    // The pointer on the button's middle is over the hub, and a click there opens its menu.
    const QPoint middle = filter->center();
    ASSERT_TRUE(xdotool(display, {"mousemove", "--sync", QString::number(middle.x()), QString::number(middle.y())}));
    QString under;
    for (const QString& line : xdotoolOutput(display, {"getmouselocation", "--shell"}).split(u'\n'))
        if (line.startsWith("WINDOW=")) under = line.section(u'=', 1);
    EXPECT_NE(under, menu) << "the pointer on the Filter button is over the menu window";
    // Its menu comes up over the sidebar, just above the button.
    const QPoint above(middle.x(), filter->top() - 20);
    EXPECT_FALSE(popupAt(display, above));
    ASSERT_TRUE(xdotool(display, {"click", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return popupAt(display, above); }, 30000)) << "the click did not open the Filter menu";
}

// The hub filling the screen lists the assistant and the missions in its sidebar, whose
// top the corner beside the Filter button lies over: the menu's window keeps clear of
// those rows too, as it does of the buttons, so every one can still be clicked.
TEST(MenuWindowOnDesktop, TheHubsSidebarRowsAreNotUnderTheMenuWindow)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    TestHome::pastFirstRun();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    const QString display = server.display();
    AccessibilityBus bus(display);
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH, {"--fleet"}));
    const auto end = qScopeGuard([&] {
        app.terminate();
        app.waitForFinished(kWaitMenuWindow);
    });
    const QString menuTitle = "^" + QRegularExpression::escape(AppName::shown()) + "$";
    QString hub, menu;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        hub = xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Teamwork$"}).section(u'\n', 0, 0);
        menu = xdotoolOutput(display, {"search", "--onlyvisible", "--name", menuTitle}).section(u'\n', 0, 0);
        return (!hub.isEmpty() && !menu.isEmpty()) || app.state() == QProcess::NotRunning;
    }, kWaitMenuWindow)) << TestHome::readLog().toStdString();
    ASSERT_EQ(app.state(), QProcess::Running) << TestHome::readLog().toStdString();

    QList<std::pair<QString, QRect>> rows;
    QStringList under;
    QRect m;
    const bool clear = QTest::qWaitFor([&] {
        rows = controls(app.processId(), Accessibility::roleListItem);
        m = framed(display, menu);
        under.clear();
        for (const auto& [name, frame] : rows)
            if (frame.intersects(m)) under << name + " " + placeText(frame);
        return framed(display, hub).height() >= 1000 && !rows.isEmpty() && under.isEmpty();
    }, 30000);
    ASSERT_FALSE(rows.isEmpty()) << "no rows in the hub\n" << TestHome::readLog().toStdString();
    EXPECT_TRUE(clear) << "menu window " << placeText(m).toStdString() << " over: " << under.join(", ").toStdString();
    const std::optional<QRect> filter = control(app.processId(), Accessibility::rolePushButton, "Filter");
    ASSERT_TRUE(filter);
    EXPECT_FALSE(framed(display, menu).intersects(*filter)) << "Filter " << placeText(*filter).toStdString();
}
