// The local server's life with the features, its addresses, and the developer
// mode that serves the phone interface alone.
#include "phone/StatusServer.h"

#include "FakeTailscale.h"
#include "LoopClient.h"
#include "app/Features.h"
#include "base/Json.h"
#include "base/Proc.h"
#include "support/LogLines.h"

#include <QSignalSpy>
#include <QTcpServer>
#include "support/TestPaths.h"
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The server is tested from the inside out. The address choice runs on plain lists, then a
// StatusServer object in this process is started and stopped by switching the phone feature, and
// last the built program runs as a child process with --serve-test and is judged by its output,
// its replies and its exit code. The child tests take a port from the system, while the object
// uses the fixed 8787, so its test allows for that port being busy.
TEST(StatusServer, TheTailnetAddressIsTheFirstInItsRange)
{
    const auto of = [](std::initializer_list<const char*> addresses) {
        QList<QHostAddress> list;
        for (const char* a : addresses) list << QHostAddress(QString::fromLatin1(a));
        return StatusServer::tailscaleAddressIn(list);
    };
    EXPECT_EQ(of({"127.0.0.1", "::1", "10.1.2.3", "100.63.255.255", "100.64.0.7", "100.100.1.1"}), "100.64.0.7");
    EXPECT_EQ(of({"100.127.255.254"}), "100.127.255.254");
    EXPECT_EQ(of({"100.128.0.1", "fd7a:115c:a1e0::1", "192.168.1.2"}), std::nullopt);
    EXPECT_EQ(of({}), std::nullopt);
}

TEST(StatusServer, RunsWhileCallsAreOn)
{
    StatusServer server;
    QSignalSpy changed(&server, &StatusServer::addressesChanged);
    // Lets anything the constructor queued run first, so that the empty state below is a settled
    // one.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.addresses().isEmpty());
    EXPECT_EQ(server.listening(), 0);

    Features::set(Feature::phone, true);
    // No event loop runs between the switch and this check, so the signal has to arrive before
    // Features::set returns.
    ASSERT_EQ(changed.size(), 1);
    // Loopback first; a tailnet address, when this machine has one, after it.
    EXPECT_EQ(server.addresses().first(), "http://localhost:8787");
    EXPECT_EQ(server.addresses().size(), StatusServer::tailscaleAddress() ? 2 : 1);
    EXPECT_EQ(TestHome::logLines("status page on "), QStringList{"status page on " + server.addresses().join(", ")});
    // Another program may hold the port on the machine running the tests. The address is still
    // reported then, but the failure has to be logged, once.
    if (server.listening() == 0) {
        EXPECT_EQ(TestHome::logLines("status page: can't listen on 127.0.0.1").size(), 1);
    }

    // A second change while running changes nothing.
    Features::postChanged();
    EXPECT_EQ(changed.size(), 1);

    Features::set(Feature::phone, false);
    EXPECT_TRUE(server.addresses().isEmpty());
    EXPECT_EQ(server.listening(), 0);
    EXPECT_EQ(changed.size(), 2);
}

namespace {

// A port nothing listens on just now.
quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes when the function returns, which leaves the
    // number for the child process to bind.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

TEST(StatusServer, TheDeveloperModeServesPairingAndPrintsTheLink)
{
    FakeTailscale tailscale;
    tailscale.running();
    const quint16 port = freePort();
    QStringList lines;
    ProcOptions options;
    // Lets the program start on a machine without a display.
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.onOutLine = [&](const QString& line) { lines << line; };
    // Declared, like lines, ahead of the guard below. Locals are destroyed in reverse order, so
    // both still exist while the guard waits and the callbacks write to them.
    bool ended = false;
    Proc* app = Proc::start(VESK_APP_PATH, {"--serve-test", QString::number(port)}, options, [&](const ProcResult&) { ended = true; });
    // Ended however the test goes, so nothing of it outlives the test.
    const std::unique_ptr<void, std::function<void(void*)>> stop(app, [&](void*) {
        if (!ended) app->kill();
        (void)QTest::qWaitFor([&] { return ended; }, 60000);
    });
    // Also stops waiting when the program ends early, so a failed start shows up at the next check
    // and not after a full minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lines.isEmpty() || ended; }, 60000));
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_TRUE(lines.first().startsWith("pair code: ")) << lines.first().toStdString();
    // "pair code: " is 11 characters long.
    const QString code = lines.first().mid(11);
    EXPECT_EQ(code.size(), 32);

    // The link comes once the program's own three seconds have passed, while the code is unspent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() >= 2 || ended; }, 60000));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith("pair link: dunmarra-olvek://pair?v=1&p=")) << lines.at(1).toStdString();

    LoopClient client(port);
    const QByteArray body = "{\"code\":\"" + code.toUtf8() + "\"}";
    ASSERT_TRUE(client.send("POST /olvek/pair HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body));
    // The reply is read after the connection has closed, when no more of it can come.
    ASSERT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.got().startsWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n")) << client.got().constData();
    // A body that isn't JSON falls back to an empty object, whose token has length 0, so the check
    // fails without crashing.
    EXPECT_EQ(Json::parseObject(client.body()).value_or(QJsonObject()).value("token").toString().size(), 64);
}

TEST(StatusServer, TheDeveloperModeEndsAtOnceWhenItCannotListen)
{
    // Stays in scope for the whole test, which keeps the port occupied while the program tries to
    // listen on it.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.timeoutMs = 60000;
    const ProcResult got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--serve-test", QString::number(taken.serverPort())}, options));
    // Checked before the exit code, so that a program that hung isn't mistaken for one that gave
    // up.
    ASSERT_FALSE(got.timedOut);
    EXPECT_EQ(got.exitCode, 1);
    // This is the entire output, so no pair code was printed before the failure.
    EXPECT_EQ(got.out, "can't listen on " + QString::number(taken.serverPort()) + "\n");
}
