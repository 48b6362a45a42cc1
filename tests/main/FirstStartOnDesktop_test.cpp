// The program's first start on a private X server with openbox and no tray host:
// the windows it opens by itself (the needs alert, the persona wizard) beside the one
// the user asked for, and Quit while they are open.
#include "app/AppName.h"
#include "app/Flavor.h"
#include "platform/AppInfo.h"
#include "platform/InstanceChannel.h"
#include "platform/Accessibility.h"
#include "support/AccessibilityBus.h"
#include "support/SessionBus.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QRect>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QMap>
#include <cstdlib>
#include <optional>

namespace firststart {

constexpr int firstStartWait = 60000;

// The ids of the visible windows whose name matches `pattern` (a regular expression).
// Listed by class: a search by name misses a dialog that names itself only in _NET_WM_NAME.
QStringList windowsNamed(const QString& display, const QString& pattern)
{
    const QRegularExpression name(pattern);
    QStringList out;
    for (const QString& id : xdotoolOutput(display, {"search", "--onlyvisible", "--class", "."}).split(u'\n', Qt::SkipEmptyParts))
        if (name.match(xdotoolOutput(display, {"getwindowname", id})).hasMatch() && !out.contains(id)) out << id;
    return out;
}

// The program on the server, in this test's edition.
struct Program {
    QProcess app;
    Program(const Xvfb& server, const QStringList& arguments, const QStringList& extraEnv = {})
    {
        QProcessEnvironment env = server.programEnvironment();
        for (const QString& pair : extraEnv) env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        if (qEnvironmentVariableIsSet("VESK_FLAVOR")) env.insert("VESK_FLAVOR", qEnvironmentVariable("VESK_FLAVOR"));
        else env.remove("VESK_FLAVOR");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(VESK_APP_PATH, arguments);
        app.waitForStarted();
    }
    ~Program()
    {
        if (app.state() == QProcess::NotRunning) return;
        app.kill();
        app.waitForFinished(firstStartWait);
    }
    bool running() const { return app.state() != QProcess::NotRunning; }
};

// The managed windows, bottom to top (_NET_CLIENT_LIST_STACKING), as xdotool names them.
QStringList stacking(const QString& display)
{
    QStringList out;
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return out;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (atom) {
        xcb_get_property_reply_t* prop =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (prop) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(prop));
            for (int i = 0; i < xcb_get_property_value_length(prop) / 4; ++i) out << QString::number(ids[i]);
        }
        std::free(prop);
    }
    std::free(atom);
    xcb_disconnect(c);
    return out;
}

// Where the window manager put a window: its client area on the screen.
QRect geometryOf(const QString& display, const QString& id)
{
    const QStringList lines = xdotoolOutput(display, {"getwindowgeometry", "--shell", id}).split(u'\n');
    QMap<QString, int> v;
    for (const QString& line : lines) v.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

}  // namespace firststart

using namespace firststart;

// Quit (its key in the menu's own window, the same action as the tray menu's row)
// ends the program while the first-start windows are open, with status 0 and no
// instance files left behind.
TEST(FirstStartOnDesktop, QuitEndsTheProgramWhileTheFirstStartWindowsAreOpen)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    Flavor::current();
    const QString entry = TestHome::path() + "/.config/vesk/running/" + AppInfo::bundleId() + ".json";
    const QString socket = InstanceChannel::pathFor(AppInfo::bundleId());

    Program program(server, {});
    const QString display = server.display();
    // The needs alert (which refuses to close: it has no Cancel) and the menu's own
    // window are both titled with the program's name; the menu's is the short one.
    const QString app = "^" + QRegularExpression::escape(AppName::shown()) + "$";
    QString menu, alert;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        menu.clear();
        alert.clear();
        for (const QString& id : windowsNamed(display, app))
            (geometryOf(display, id).height() > 150 ? alert : menu) = id;
        return (!menu.isEmpty() && !alert.isEmpty() && !windowsNamed(display, "^(Welcome|Mirel)$").isEmpty())
            || !program.running();
    }, firstStartWait)) << TestHome::readLog().toStdString();
    ASSERT_TRUE(program.running()) << TestHome::readLog().toStdString();
    EXPECT_TRUE(QFileInfo::exists(entry));

    ASSERT_TRUE(xdotool(display, {"windowactivate", "--sync", menu}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == menu; }, 20000));
    ASSERT_TRUE(xdotool(display, {"key", "ctrl+q"}));

    const bool ended = program.app.waitForFinished(firstStartWait);
    EXPECT_TRUE(ended) << "still running after Quit\n" << TestHome::readLog().toStdString();
    if (!ended) return;
    EXPECT_EQ(program.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.app.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(socket));
}


// Esc puts the needs alert off as the welcome's and the persona wizard's Later do: the
// alert goes and the program goes on.
TEST(FirstStartOnDesktop, EscClosesTheNeedsAlert)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    Program program(server, {});
    const QString display = server.display();
    // Titled with the program's name, as the menu's own window is: the taller of them.
    const QString app = "^" + QRegularExpression::escape(AppName::shown()) + "$";
    QString alert;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QString& id : windowsNamed(display, app))
            if (geometryOf(display, id).height() > 150) alert = id;
        return !alert.isEmpty() || !program.running();
    }, firstStartWait)) << TestHome::readLog().toStdString();
    ASSERT_TRUE(program.running()) << TestHome::readLog().toStdString();

    ASSERT_TRUE(xdotool(display, {"windowactivate", "--sync", alert}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == alert; }, firstStartWait));
    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !windowsNamed(display, app).contains(alert); }, firstStartWait))
        << "the needs alert is still up";
    EXPECT_TRUE(program.running());
}

// A first start with a window asked for: once the persona wizard and the needs alert
// are up, the asked window is the active one, on top of them; neither of them covers
// the other, their buttons are not under the asked window, and the menu's own window
// (there is no tray host) is not under it either.
namespace firststart {

struct Asked {
    const char* flag;
    const char* title;   // the asked window's, as a pattern
    bool accessibility;  // the desktop's switch is on: the alert comes without the welcome
    bool roomBeside;     // the screen has room beside it: most of the alert shows
};

std::string text(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

struct Client {
    QRect inner;  // the window's own area
    QRect outer;  // with the manager's frame
};

// The managed windows and where they are, read from the server.
QMap<QString, Client> clients(const QString& display)
{
    QMap<QString, Client> out;
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return out;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const QString& id : stacking(display)) {
        const xcb_window_t w = id.toUInt();
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
        xcb_window_t frame = w;
        for (;;) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr);
            const bool top = !tree || tree->parent == root;
            if (tree && !top) frame = tree->parent;
            std::free(tree);
            if (top) break;
        }
        xcb_get_geometry_reply_t* f = xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr);
        if (g && at && f)
            out.insert(id, {QRect(at->dst_x, at->dst_y, g->width, g->height),
                            QRect(f->x, f->y, f->width + 2 * f->border_width, f->height + 2 * f->border_width)});
        std::free(g);
        std::free(at);
        std::free(f);
    }
    xcb_disconnect(c);
    return out;
}

struct Button {
    QString name;
    QRect frame;
    QRect window;  // its window's own area, as the accessibility tree tells it
};

// The push buttons of the program's windows, each with its window's area.
QList<Button> buttonsOf(qint64 pid)
{
    QList<Button> found;
    bool done = false;
    Accessibility::Limits limits;
    limits.fields = Accessibility::fieldFrame;
    Accessibility::shared().read(pid, Accessibility::Start::app, limits, [&](const Accessibility::Snapshot& s) {
        for (const Accessibility::Element& e : s.elements) {
            if (e.role != Accessibility::rolePushButton || !e.frame || e.frame->isEmpty()) continue;
            if (!e.has(Accessibility::stateShowing)) continue;
            int top = e.parent;
            while (top > 0 && s.elements[top].parent > 0) top = s.elements[top].parent;
            if (top <= 0 || !s.elements[top].frame) continue;
            found << Button{e.name, *e.frame, *s.elements[top].frame};
        }
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, firstStartWait)) return {};
    return found;
}


void askedWindowInFront(const Asked& asked)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    {
        Xvfb server;
        VESK_MANAGED_XVFB_OR_SKIP(server);
        const QString display = server.display();
        // The switch as asked; the program's tree is published either way, so its buttons are found.
        AccessibilityBus bus(display, asked.accessibility);
        ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
        Program program(server, {asked.flag}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});

        QString chat, wizard, alert, menu;
        const QString app = "^" + QRegularExpression::escape(AppName::shown()) + "$";
        const auto look = [&] {
            chat = windowsNamed(display, asked.title).value(0);
            wizard = windowsNamed(display, "^(Welcome|Mirel)$").value(0);
            // The needs alert is titled with the program's name, as the menu's own window is:
            // it is the one of them with the missing programs' commands, the taller.
            alert.clear();
            menu.clear();
            int tallest = 0;
            for (const QString& id : windowsNamed(display, app)) {
                const int h = geometryOf(display, id).height();
                if (h > 150 && h > tallest) tallest = h, alert = id;
                else if (h <= 150) menu = id;
            }
            return !chat.isEmpty() && !wizard.isEmpty() && tallest > 150 && !menu.isEmpty();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return look() || !program.running(); }, firstStartWait))
            << TestHome::readLog().toStdString();
        ASSERT_TRUE(program.running()) << TestHome::readLog().toStdString();

        // Beside a window that fills the screen the first-start windows stay above it, their
        // buttons in view; the asked window keeps the keyboard all the same. The alert finds
        // room beside it and stays below; the persona wizard is tall, and where its buttons
        // find no room it stays above too.
        const bool onTop = QTest::qWaitFor([&] {
            const QStringList order = stacking(display);
            return xdotoolOutput(display, {"getactivewindow"}) == chat
                && (!asked.roomBeside || order.indexOf(chat) > order.indexOf(alert));
        }, 20000);
        EXPECT_TRUE(onTop) << "active " << xdotoolOutput(display, {"getactivewindow"}).toStdString() << ", chat "
                           << chat.toStdString() << ", stacking " << stacking(display).join(' ').toStdString();

        // Where the windows settle once the window manager has placed them all.
        QRect c, w, a, m;
        const auto settled = [&] {
            c = geometryOf(display, chat);
            w = geometryOf(display, wizard);
            a = geometryOf(display, alert);
            m = geometryOf(display, menu);
            const QStringList order = stacking(display);
            const auto seen = [&](const QString& id, const QRect& r) {
                return !r.intersects(c) || order.indexOf(id) > order.indexOf(chat);
            };
            const QMap<QString, Client> windows = clients(display);
            int buttons = 0;
            for (const Button& b : buttonsOf(program.app.processId())) {
                for (const QString& id : {wizard, alert})
                    if (windows.value(id).inner == b.window) {
                        ++buttons;
                        if (!seen(id, b.frame)) return false;
                    }
            }
            return buttons >= 2 && !w.intersects(a) && seen(menu, m);
        };
        EXPECT_TRUE(QTest::qWaitFor(settled, 20000))
            << asked.title << " " << text(c) << ", wizard " << text(w) << ", alert " << text(a) << ", menu " << text(m)
            << ", stacking " << stacking(display).join(' ').toStdString();
        if (asked.roomBeside) {
            // The asked window in front leaves most of the alert in view: what is missing shows.
            const QRect hidden = c.intersected(a);
            EXPECT_LT(qint64(hidden.width()) * hidden.height() * 2, qint64(a.width()) * a.height())
                << "asked " << text(c) << ", alert " << text(a) << ", wizard " << text(w);
        }
    }
}

}  // namespace firststart

// Without accessibility the welcome asks for it beside the alert. On a busy machine
// the window manager placed team chat after the alert had been put beside where it
// was not yet: the alert ended up under it.
TEST(FirstStartOnDesktop, TheAskedWindowStaysOnTopAndTheFirstStartWindowsDoNotCoverEachOther)
{
    askedWindowInFront({"--team-chat", "^Team chat$", false, true});
}

// With it the alert comes alone beside the wizard: it came up in the middle of the
// screen, wholly under team chat.
TEST(FirstStartOnDesktop, WithAccessibilityOnTheNeedsAlertStillShowsBesideTheAskedWindow)
{
    askedWindowInFront({"--team-chat", "^Team chat$", true, true});
}

// The hub fills the screen: the welcome's and the alert's buttons still show, and the
// menu's window is not under it.
TEST(FirstStartOnDesktop, BesideTheHubFillingTheScreenTheFirstStartButtonsStillShow)
{
    askedWindowInFront({"--fleet", "^Teamwork$", false, false});
}


// Every button of the windows the program opens by itself at first start, beside the
// window the start's flag asked for: none lies under another window or off the screen,
// nor has its window its title bar above the screen. The desktop's accessibility switch
// is off (so the welcome comes), its bus runs and the program publishes its tree all the
// same, so the buttons are found where a screen reader finds them.
namespace firststart {

void everyButtonInView(bool trayHost)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    const QString display = server.display();
    AccessibilityBus bus(display, false);
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    QProcess host;
    const auto endHost = qScopeGuard([&] {
        host.terminate();
        host.waitForFinished(firstStartWait);
    });
    if (trayHost) {
        const QString trayer = QStandardPaths::findExecutable("trayer");
        ASSERT_FALSE(trayer.isEmpty()) << "trayer is not installed (scripts/setup installs it)";
        host.setProcessEnvironment(server.programEnvironment());
        host.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        ASSERT_TRUE(host.waitForStarted());
    }
    Program program(server, {"--team-chat"}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
    const QString app = "^" + QRegularExpression::escape(AppName::shown()) + "$";
    QString chat, welcome, alert;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        chat = windowsNamed(display, "^Team chat$").value(0);
        welcome = windowsNamed(display, "^Welcome$").value(0);
        alert.clear();
        for (const QString& id : windowsNamed(display, app))
            if (geometryOf(display, id).height() > 150) alert = id;
        return (!chat.isEmpty() && !welcome.isEmpty() && !alert.isEmpty()) || !program.running();
    }, firstStartWait)) << TestHome::readLog().toStdString();
    ASSERT_TRUE(program.running()) << TestHome::readLog().toStdString();

    const QRect screen(0, 0, 1280, 1024);
    QStringList wrong;
    int seen = 0;
    // Once the manager has placed them all and the program has answered.
    const bool inView = QTest::qWaitFor([&] {
        wrong.clear();
        seen = 0;
        const QStringList order = stacking(display);
        const QMap<QString, Client> windows = clients(display);
        for (const QString& id : {welcome, alert})
            if (windows.value(id).outer.top() < screen.top())
                wrong << QString("window %1 has its title bar above the screen").arg(id);
        for (const Button& b : buttonsOf(program.app.processId())) {
            QString own;
            for (auto w = windows.begin(); w != windows.end(); ++w)
                if (w.value().inner == b.window) own = w.key();
            if (own != welcome && own != alert) continue;
            ++seen;
            const QString where = QString("\"%1\" of %2 at %3,%4 %5x%6").arg(b.name, own == welcome ? "Welcome" : "the alert")
                                      .arg(b.frame.x()).arg(b.frame.y()).arg(b.frame.width()).arg(b.frame.height());
            if (!screen.contains(b.frame)) wrong << where + " is off the screen";
            for (int i = order.indexOf(own) + 1; i < order.size(); ++i)
                if (windows.value(order[i]).outer.intersects(b.frame))
                    wrong << where + " is under " + xdotoolOutput(display, {"getwindowname", order[i]});
        }
        return wrong.isEmpty() && seen >= 4;
    }, 30000);
    EXPECT_TRUE(inView) << seen << " buttons seen\n" << wrong.join('\n').toStdString();
    // The asked window keeps the keyboard all the same.
    EXPECT_EQ(xdotoolOutput(display, {"getactivewindow"}), chat);
}

}  // namespace firststart

TEST(FirstStartOnDesktop, EveryFirstStartButtonShowsBesideTeamChatWithoutATrayHost)
{
    everyButtonInView(false);
}

TEST(FirstStartOnDesktop, EveryFirstStartButtonShowsBesideTeamChatWithATrayHost)
{
    everyButtonInView(true);
}
