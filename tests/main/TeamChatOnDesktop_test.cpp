// The team chat of the real program on a private X server: what the server holds
// of the composer after a reply, not an offscreen render (which paints afresh).
#include "support/EngineRoot.h"
#include "support/SessionBus.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/XShot.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace chatondesktop {

constexpr int chatWait = 60000;

// How many pixels two pictures of one size differ in.
qint64 differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return std::numeric_limits<qint64>::max();
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

// Whether every run of the assistant has ended.
bool assistantDone()
{
    const QDir runs(TestHome::dataFolder() + "/agents/chat/runs");
    const QStringList ids = runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty()) return false;
    for (const QString& id : ids) {
        QFile status(runs.filePath(id) + "/status");
        if (!status.open(QIODevice::ReadOnly) || status.readAll().trimmed() != "done") return false;
    }
    return true;
}

}  // namespace chatondesktop

using namespace chatondesktop;

// The composer says the assistant is working while the run works, and the words on
// screen go back to "Message …" once the reply is in, without a click or a key.
TEST(TeamChatOnDesktop, TheComposerOnScreenGoesBackToMessageOnceTheReplyIsIn)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    TestHome::pastFirstRun();
    EngineRoot root;
    root.addAgent("chat", "# Assistant\n\n> Yours.\n");
    // The run works a while in a process of its own, as the engine's does.
    root.script("run", QJsonObject{{"working", 2}, {"result", "Hi there."}});
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    VESK_XVFB_OR_SKIP(server);
    const QString display = server.display();
    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH, {"--team-chat"}));

    std::optional<QImage> shot;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = XShot::window(display, "Team chat");
        return (shot && XShot::blackShare(*shot) < 0.5) || app.state() == QProcess::NotRunning;
    }, chatWait)) << TestHome::readLog().toStdString();
    ASSERT_TRUE(shot && app.state() == QProcess::Running) << TestHome::readLog().toStdString();
    // The permissions window the program offers by itself at start comes up first, behind
    // the asked team chat; a click before it would let it take the keyboard as usual.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Welcome$"}).trimmed().isEmpty();
    }, chatWait));
    const QStringList ids = xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Team chat$"}).split(u'\n');
    ASSERT_FALSE(ids.first().isEmpty());
    // The composer's line along the bottom of the thread, right of the chat list.
    const QRect strip(shot->width() / 2, shot->height() - 56, shot->width() / 2 - 80, 40);
    const auto composer = [&]() -> QImage {
        const auto now = XShot::window(display, "Team chat");
        return now ? now->copy(strip) : QImage();
    };
    ASSERT_TRUE(xdotool(display, {"mousemove", "--window", ids.first(), QString::number(strip.center().x()),
                                  QString::number(strip.center().y()), "click", "1"}));
    // A blinking cursor differs in a few pixels; the words in hundreds.
    constexpr qint64 cursor = 80;
    // Settled: two readings in a row alike.
    QImage idle;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage now = composer();
        const bool settled = !now.isNull() && differing(now, idle) <= cursor;
        idle = now;
        return settled;
    }, chatWait));

    ASSERT_TRUE(xdotool(display, {"type", "--delay", "20", "hello"}));
    ASSERT_TRUE(xdotool(display, {"key", "Return"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return differing(composer(), idle) > cursor * 3; }, chatWait))
        << "the composer never showed the working words\n" << TestHome::readLog().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return assistantDone(); }, chatWait)) << TestHome::readLog().toStdString();

    // Nothing but the reply happens from here: the words on screen must follow.
    qint64 left = 0;
    const bool back = QTest::qWaitFor([&] { return (left = differing(composer(), idle)) <= cursor; }, 20000);
    composer().save(QDir(TestHome::path()).filePath("composer-after.png"));
    EXPECT_TRUE(back) << left << " pixels still differ from the idle composer\n" << TestHome::readLog().toStdString();

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(chatWait));
    EXPECT_TRUE(root.waitUntilDone());
}
