// The render mode on a real X server: it maps no window, and beside a running
// copy of the program it still draws its picture and hands that copy nothing.
#include "base/Files.h"
#include "base/Proc.h"
#include "support/EngineRoot.h"
#include "support/SessionBus.h"
#include "support/TestHome.h"
#include "support/Xvfb.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

constexpr int kWait = 60000;

QProcessEnvironment on(const Xvfb& server, const EngineRoot& engine)
{
    QProcessEnvironment env = server.programEnvironment();
    env.insert("VESK_ROOT", engine.path());
    return env;
}

ProcResult runProgram(const QStringList& arguments, const QProcessEnvironment& env)
{
    ProcOptions options;
    for (const QString& key : env.keys()) options.env.insert(key, env.value(key));
    options.timeoutMs = kWait;
    return QCoro::waitFor(Proc::run(VESK_APP_PATH, arguments, options));
}

QSize pictureAt(const QString& path)
{
    const auto bytes = Files::contents(path);
    if (!bytes.hasValue()) return {};
    const QImage image = QImage::fromData(*bytes, "PNG");
    return image.size() / image.devicePixelRatio();
}

// Every window mapped on the screen while it watches, whoever maps it: the
// window manager's frames and override-redirect windows are the root's children.
class MapWatch {
public:
    explicit MapWatch(const QString& display) : m_c(xcb_connect(display.toUtf8().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_c)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        sync();
    }
    ~MapWatch() { xcb_disconnect(m_c); }
    bool ok() const { return m_root != XCB_NONE; }

    // Maps one window of its own, to show that the watch sees maps.
    void mapOne()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_window_t w = xcb_generate_id(m_c);
        const uint32_t redirect = 1;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &redirect);
        xcb_map_window(m_c, w);
        xcb_destroy_window(m_c, w);
    }

    // The maps the server reported so far; counting starts over.
    int mapped()
    {
        sync();
        int count = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) ++count;
            std::free(event);
        }
        return count;
    }

private:
    // A round trip: every event the server made before it is queued here.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_NONE;
};

}  // namespace

TEST(RenderingOnX, ARenderMapsNoWindow)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    EngineRoot engine;
    MapWatch watch(server.display());
    ASSERT_TRUE(watch.ok());
    watch.mapOne();
    ASSERT_EQ(watch.mapped(), 1);

    const QString folder = TestHome::path() + "/renders";
    QDir().mkpath(folder);
    const struct { const char* scene; QSize size; } cases[] = {{"settings-voice-dark", {900, 700}}, {"mirel", {560, 900}}};
    for (const auto& c : cases) {
        const QString path = folder + "/" + c.scene + ".png";
        const ProcResult result = runProgram({"--render", c.scene, path}, on(server, engine));
        ASSERT_TRUE(result.ok()) << result.err.toStdString() << result.error.toStdString();
        EXPECT_EQ(pictureAt(path), c.size) << c.scene;
    }
    EXPECT_EQ(watch.mapped(), 0);
    // Nor did it start anything of the program's: no start-up line in the log.
    EXPECT_FALSE(TestHome::readLog().contains("app: started")) << TestHome::readLog().toStdString();
}

TEST(RenderingOnX, BesideARunningCopyARenderDrawsAndHandsItNothing)
{
    TestHome::pastFirstRun();  // no start-up alert or wizard
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    EngineRoot engine;
    const QProcessEnvironment env = on(server, engine);
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(VESK_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestHome::readLog().contains("app: started") || app.state() == QProcess::NotRunning; }, kWait));

    // A link from a second start reaches the running copy: its channel is open.
    const QString link = "tromble://chat/mirel";
    const auto heard = [&](int times) {
        return QTest::qWaitFor([&] { return TestHome::readLog().count("link: " + link) >= times; }, kWait);
    };
    ASSERT_TRUE(runProgram({link}, env).ok());
    ASSERT_TRUE(heard(1)) << TestHome::readLog().toStdString();
    const qsizetype before = TestHome::readLog().size();

    const QString path = TestHome::path() + "/marks.png";
    const ProcResult render = runProgram({"--render", "marks", path}, env);
    ASSERT_TRUE(render.ok()) << render.err.toStdString();
    EXPECT_EQ(render.out, "");
    EXPECT_EQ(pictureAt(path), QSize(260, 112));

    // A second link after the render: once it is heard, anything handed over before it was too.
    ASSERT_TRUE(runProgram({link}, env).ok());
    ASSERT_TRUE(heard(2)) << TestHome::readLog().toStdString();
    const QString since = TestHome::readLog().mid(before);
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWait));
    EXPECT_EQ(since.count("link: "), 1) << since.toStdString();
    EXPECT_FALSE(since.contains("marks")) << since.toStdString();
}
