// The program on a private X server under a window manager that decorates its windows.
#include "support/SessionBus.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

#include <QProcess>
#include <QRect>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kWaitHubOnDesktop = 60000;

template <typename T>
std::unique_ptr<T, decltype(&std::free)> ownReply(T* reply)
{
    return {reply, &std::free};
}

// The frame the window manager drew around the viewable client named `title`: the
// client's ancestor just below the root, in screen coordinates.
std::optional<QRect> hubManagersFrame(const QString& display, const QString& title)
{
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char listName[] = "_NET_CLIENT_LIST";
    auto atom = ownReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof listName - 1, listName), nullptr));
    // The manager's clients; with no manager yet, the root's own children.
    std::vector<xcb_window_t> ids;
    if (atom && atom->atom) {
        auto list = ownReply(xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr));
        if (list) {
            const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
            ids.assign(listed, listed + xcb_get_property_value_length(list.get()) / 4);
        }
    }
    if (ids.empty()) {
        auto tree = ownReply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (!tree) return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        ids.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    for (const xcb_window_t id : ids) {
        auto name = ownReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (!name || QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                       xcb_get_property_value_length(name.get())) != title)
            continue;
        auto attributes = ownReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
        xcb_window_t frame = id;
        for (;;) {
            auto tree = ownReply(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
            if (!tree || tree->parent == root) break;
            frame = tree->parent;
        }
        auto g = ownReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
        if (!g) return std::nullopt;
        return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    }
    return std::nullopt;
}

}  // namespace

// The hub fills the screen as it first shows, before the window manager has taken it in
// and knows its title bar: that bar came above the screen, with the window's buttons,
// out of the user's reach.
TEST(HubOnDesktop, TheFirstShowingFillsTheScreenWithTheTitleBarOnIt)
{
    TestHome::pastFirstRun();  // no start-up alert or wizard in front
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server, QStringLiteral("1280x1024x24"));
    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH, {"--fleet"}));
    std::optional<QRect> frame;
    // Filled: the whole height of the screen, which has no panels.
    const bool filled = QTest::qWaitFor([&] {
        frame = hubManagersFrame(server.display(), QStringLiteral("Teamwork"));
        return (frame && frame->top() == 0 && frame->height() == 1024) || app.state() == QProcess::NotRunning;
    }, kWaitHubOnDesktop);
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWaitHubOnDesktop));
    ASSERT_TRUE(filled && frame) << (frame ? QStringLiteral("frame %1,%2 %3x%4").arg(frame->x()).arg(frame->y()).arg(frame->width()).arg(frame->height()).toStdString() : std::string("no frame"))
                                 << "\n" << TestHome::readLog().toStdString();
    EXPECT_EQ(frame->top(), 0);
    EXPECT_EQ(frame->height(), 1024);
    EXPECT_GE(frame->left(), 0);
}

// A window manager that takes the filled hub in where it already is sends it no move
// or resize: the hub still learns of its title bar and puts it on the screen.
TEST(HubOnDesktop, AManagerThatTakesTheHubInWhereItIsStillGetsItsTitleBarOnTheScreen)
{
    TestHome::pastFirstRun();
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    if (!server.start(QStringLiteral("1280x1024x24"))) GTEST_SKIP() << server.missing().toStdString();
    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH, {"--fleet"}));
    std::optional<QRect> frame;
    const auto describe = [&] {
        return frame ? QStringLiteral("frame %1,%2 %3x%4").arg(frame->x()).arg(frame->y()).arg(frame->width()).arg(frame->height()).toStdString()
                     : std::string("no frame");
    };
    // Undecorated, the hub takes the whole screen.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        frame = hubManagersFrame(server.display(), QStringLiteral("Teamwork"));
        return (frame && frame->top() == 0 && frame->height() == 1024) || app.state() == QProcess::NotRunning;
    }, kWaitHubOnDesktop)) << describe();
    ASSERT_EQ(app.state(), QProcess::Running) << TestHome::readLog().toStdString();
    if (!server.startWindowManager()) {
        app.terminate();
        app.waitForFinished(kWaitHubOnDesktop);
        GTEST_SKIP() << server.missing().toStdString();
    }
    const bool onScreen = QTest::qWaitFor([&] {
        frame = hubManagersFrame(server.display(), QStringLiteral("Teamwork"));
        return (frame && frame->top() == 0 && frame->height() == 1024) || app.state() == QProcess::NotRunning;
    }, kWaitHubOnDesktop);
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWaitHubOnDesktop));
    EXPECT_TRUE(onScreen && frame) << describe() << "\n" << TestHome::readLog().toStdString();
}
