// A message's menu in the real program on a private X server with a window manager:
// the clicks come from xdotool, through the server, as a user's do.
#include "platform/Accessibility.h"
#include "support/AccessibilityBus.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"
#include "teamchat/ChatData.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <optional>

namespace messagemenudesk {

constexpr int kWaitMenu = 60000;  // a bound on events; nothing here waits for time to pass

// Where the first control whose name holds each text sits, in one read of the
// program's tree over the accessibility bus; empty until every one shows.
QList<QRect> framesHolding(qint64 pid, const QStringList& texts)
{
    struct Read {
        QList<QRect> found;
        bool done = false;
    };
    const auto read = std::make_shared<Read>();
    Accessibility::Limits limits;
    limits.fields = Accessibility::fieldFrame;
    limits.timeoutMs = 15000;
    Accessibility::shared().read(pid, Accessibility::Start::app, limits, [read, texts](const Accessibility::Snapshot& s) {
        QList<std::optional<QRect>> at(texts.size());
        for (const Accessibility::Element& e : s.elements)
            for (qsizetype i = 0; i < texts.size(); ++i)
                if (!at[i] && e.name.contains(texts[i]) && e.frame && !e.frame->isEmpty()) at[i] = *e.frame;
        if (std::all_of(at.cbegin(), at.cend(), [](const auto& f) { return f.has_value(); }))
            for (const auto& f : at) read->found << *f;
        read->done = true;
    });
    if (!QTest::qWaitFor([&] { return read->done; }, kWaitMenu)) return {};
    return read->found;
}

QRect windowGeometry(const QString& display, const QString& window)
{
    QRect r;
    for (const QString& line : xdotoolOutput(display, {"getwindowgeometry", "--shell", window}).split('\n')) {
        const int v = line.section('=', 1).toInt();
        if (line.startsWith("X=")) r.moveLeft(v);
        if (line.startsWith("Y=")) r.moveTop(v);
        if (line.startsWith("WIDTH=")) r.setWidth(v);
        if (line.startsWith("HEIGHT=")) r.setHeight(v);
    }
    return r;
}

// Whether a menu of the program is up where the click was: a shown window of its
// own there besides `under`, the one clicked (the toolkit leaves popups out of the
// accessibility tree).
bool menuAt(const QString& display, qint64 pid, const QString& under, QPoint at)
{
    const QString ids = xdotoolOutput(display, {"search", "--onlyvisible", "--pid", QString::number(pid)});
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts))
        if (id != under && windowGeometry(display, id).adjusted(-2, -2, 2, 2).contains(at)) return true;
    return false;
}

}  // namespace messagemenudesk

using namespace messagemenudesk;

// On the user's message, on a plain reply and on one in Markdown (a document view of
// its own), a left click with Control held opens the message's menu as a right click
// does; Esc closes it again.
TEST(MessageMenuOnDesktop, AControlClickOpensTheMenuAsARightClickDoes)
{
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    TestHome::pastFirstRun();
    EngineRoot root;
    root.addAgent("chat", "# Assistant\n\n> Yours.\n");
    ChatData data;
    data.chatRun("chat", "20260310-090000", "Good morning", "done", "chat").result("Morning to you.");
    data.chatRun("chat", "20260310-090500", "Plans?", "done", "chat").result("Two things:\n\n- the **board**\n- the mail\n");
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    const QString display = server.display();
    AccessibilityBus bus(display);
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH, {"--team-chat"}));
    const qint64 pid = app.processId();

    const QStringList texts{"Good morning", "Morning to you.", "Two things:"};
    QList<QRect> first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(first = framesHolding(pid, texts)).isEmpty(); }, kWaitMenu))
        << TestHome::readLog().toStdString();
    const QString chat = xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Team chat$"}).section('\n', 0, 0);
    ASSERT_FALSE(chat.isEmpty());
    // Top left, clear of the dock the program shows at the screen's right.
    ASSERT_TRUE(xdotool(display, {"windowmove", "--sync", chat, "0", "0"}));
    ASSERT_TRUE(xdotool(display, {"windowactivate", "--sync", chat}));
    QList<QRect> messages;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        messages = framesHolding(pid, texts);
        return !messages.isEmpty() && messages.first() != first.first();
    }, kWaitMenu));

    struct Click {
        const char* name;
        QStringList keys;  // xdotool's words after the move
    };
    const QList<Click> clicks{{"right click", {"click", "3"}},
                              {"Control-click", {"keydown", "ctrl", "click", "1", "keyup", "ctrl"}}};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (const Click& click : clicks) {
            SCOPED_TRACE(QStringLiteral("%1 on \"%2\"").arg(click.name, texts[i]).toStdString());
            const QRect message = messages[i];
            const QPoint at = message.center();
            ASSERT_TRUE(xdotool(display, QStringList{"mousemove", QString::number(at.x()), QString::number(at.y())} + click.keys));
            const bool shown = QTest::qWaitFor([&] { return menuAt(display, pid, chat, at); }, kWaitMenu);
            EXPECT_TRUE(shown) << "no menu at " << at.x() << "," << at.y();
            // Esc without a menu would close the window.
            if (!shown) continue;
            ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !menuAt(display, pid, chat, at); }, kWaitMenu));
        }
    }

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWaitMenu));
    EXPECT_TRUE(root.waitUntilDone());
}
