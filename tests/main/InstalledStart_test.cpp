// The installed program started cold, as a desktop starts it: --help and --version
// answer without a display, an unknown flag is an error, and a link or a flag given
// to the first start opens its window as when handed to a running program.
#include "base/Files.h"
#include "base/Proc.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/SessionBus.h"
#include "support/RunTool.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Installs this build into <home>/prefix; the prefix, or empty after a failure.
QString installCold()
{
    const QString cmake = QStandardPaths::findExecutable("cmake");
    if (cmake.isEmpty()) {
        ADD_FAILURE() << "cmake is not on PATH";
        return {};
    }
    const QString prefix = TestHome::path() + "/prefix";
    const ProcResult r = runTool(cmake, {"--install", QFileInfo(VESK_APP_PATH).absolutePath(), "--prefix", prefix});
    if (!r.ok()) {
        ADD_FAILURE() << "cmake --install: " << r.exitCode << "\n" << (r.out + r.err).toStdString();
        return {};
    }
    return prefix;
}

template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return {reply, &std::free};
}

// The titles of the viewable windows the window manager lists.
QStringList shownTitles(const QString& display)
{
    QStringList out;
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return out;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char listName[] = "_NET_CLIENT_LIST";
    auto atom = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof listName - 1, listName), nullptr));
    if (!atom || !atom->atom) return out;
    auto list = owned(xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr));
    if (!list) return out;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    for (int i = 0; i < xcb_get_property_value_length(list.get()) / 4; ++i) {
        auto attributes = owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ids[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        auto name = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, ids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (name)
            out << QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                     xcb_get_property_value_length(name.get()));
    }
    return out;
}

}  // namespace

TEST(InstalledStart, HelpVersionAndUnknownFlagsAnswerWithoutStartingTheProgram)
{
    const QString prefix = installCold();
    ASSERT_FALSE(prefix.isEmpty());
    const QString vesk = prefix + "/bin/Vesk";
    // No display to be had: a program that started its windows would fail here.
    const QMap<QString, QString> noDisplay{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":65000"}};

    const ProcResult help = runTool(vesk, {"--help"}, noDisplay);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    for (const char* flag : {"--team-chat", "--mission", "--fleet", "--settings", "--version"})
        EXPECT_TRUE(help.out.contains(flag)) << flag << "\n" << help.out.toStdString();

    const ProcResult version = runTool(vesk, {"--version"}, noDisplay);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith("Vesk ")) << version.out.toStdString();

    const ProcResult unknown = runTool(vesk, {"--team-chat", "--bogus"}, noDisplay);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.contains("unknown flag --bogus")) << unknown.err.toStdString();
    EXPECT_FALSE(TestHome::readLog().contains("app: started")) << "none of them started the program";

    // The tray's symbolic icon lands where a StatusNotifierItem host finds it by name.
    EXPECT_TRUE(QFileInfo(prefix + "/share/icons/hicolor/symbolic/apps/vesk-symbolic.svg").isFile());
}

// Each a cold start of the installed program: the window that a link or a flag asks
// for opens, by the mission's folder name or the title the user sees.
TEST(InstalledStart, ALinkOrAFlagGivenToAColdStartOpensItsWindow)
{
    const QString prefix = installCold();
    ASSERT_FALSE(prefix.isEmpty());
    TestHome::pastFirstRun();
    DataFolder(TestHome::dataFolder()).mission("mission-trips", {{"title", "Trips"}});
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server, QStringLiteral("1280x1024x24"));

    struct Case { QStringList arguments; const char* window; } cases[] = {
        {{"tromble://chat/mission/trips"}, "Team chat"},
        {{"--mission", "Trips"}, "Teamwork"},
        {{"--settings", "chief"}, "Tromble Settings"},
    };
    for (const Case& c : cases) {
        QProcess app;
        ASSERT_TRUE(server.startProgram(app, prefix + "/bin/Vesk", c.arguments));
        QStringList titles;
        const bool shown = QTest::qWaitFor([&] {
            titles = shownTitles(server.display());
            return titles.contains(c.window) || app.state() == QProcess::NotRunning;
        }, 60000);
        app.terminate();
        EXPECT_TRUE(app.waitForFinished(60000));
        EXPECT_TRUE(shown && titles.contains(c.window))
            << c.arguments.join(' ').toStdString() << ": " << titles.join(", ").toStdString() << "\n"
            << TestHome::readLog().toStdString();
    }
    EXPECT_TRUE(TestHome::readLog().contains("link: tromble://chat/mission/trips\n"));
    EXPECT_FALSE(TestHome::readLog().contains("no mission named"));
}
