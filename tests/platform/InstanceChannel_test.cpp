/*
 * Checks that one running instance owns a socket and later launches pass their arguments to it. A
 * claim either begins to listen, or connects to whoever listens, sends the arguments as a JSON
 * array on one line and waits for "ok" and a line end. Many tests run both ends on one thread, so
 * the sender must let events run while it waits. Others play the far side with raw sockets or a
 * QLocalServer, to be dead, mute, rude, slow or busy. The results keep apart "nobody is there",
 * where the path may be taken, and "somebody is there but does not answer", where it may not.
 */
#include "platform/InstanceChannel.h"

#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

TEST(InstanceChannel, NamedByBundleIdInTheRuntimeFolder)
{
    EXPECT_EQ(InstanceChannel::pathFor("dev.claude-vesk.Vesk"), qEnvironmentVariable("XDG_RUNTIME_DIR") + "/dev.claude-vesk.Vesk");
    // Without a runtime folder the path moves under the home's .config and gains a .socket ending.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceChannel::pathFor("com.quindle.ostrilla"), TestHome::path() + "/.config/vesk/running/com.quindle.ostrilla.socket");
}

TEST(InstanceChannel, TheFirstListensAndALaterLaunchHandsItsArgumentsOver)
{
    const QString path = InstanceChannel::pathFor("dev.test.one");
    InstanceChannel first(path);
    EXPECT_EQ(first.claim({}), InstanceChannel::Claim::ours);
    EXPECT_TRUE(first.listening());
    // On Linux, connecting to a socket file takes write permission on it, so group and others must
    // have neither that nor read permission.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions{});

    QList<QStringList> got;
    first.setHandler([&](const QStringList& arguments) { got << arguments; });
    InstanceChannel second(path);
    // The first channel lives on this same thread and can answer only if the claim runs events
    // while it waits.
    EXPECT_EQ(second.claim({"tromble://chat/mission/news"}), InstanceChannel::Claim::handedOver);
    EXPECT_FALSE(second.listening());
    EXPECT_EQ(InstanceChannel::handOver(path, {}), InstanceChannel::Sent::taken);
    EXPECT_EQ(InstanceChannel::handOver(path, {QString::fromUtf8("tavlin://chat/mission/caf\u00e9"), "--usage", ""}),
              InstanceChannel::Sent::taken);
    // An empty list is still a hand-over and reaches the handler. Order, the accented letter and
    // the empty last argument all survive the trip.
    EXPECT_EQ(got, (QList<QStringList>{{"tromble://chat/mission/news"}, {}, {QString::fromUtf8("tavlin://chat/mission/caf\u00e9"), "--usage", ""}}));
}

TEST(InstanceChannel, HandOversBeforeTheHandlerWaitForIt)
{
    const QString path = InstanceChannel::pathFor("dev.test.two");
    InstanceChannel first(path);
    ASSERT_EQ(first.claim({}), InstanceChannel::Claim::ours);
    // The sender is told "taken" although no handler is set yet, so the channel has to keep the
    // arguments.
    ASSERT_EQ(InstanceChannel::handOver(path, {"a"}), InstanceChannel::Sent::taken);
    ASSERT_EQ(InstanceChannel::handOver(path, {"b"}), InstanceChannel::Sent::taken);
    QList<QStringList> got;
    // The kept hand-overs are delivered in their order before setHandler returns, as the check
    // right after it shows.
    first.setHandler([&](const QStringList& arguments) { got << arguments; });
    EXPECT_EQ(got, (QList<QStringList>{{"a"}, {"b"}}));
}

TEST(InstanceChannel, ASocketLeftByAGoneInstanceIsTakenOver)
{
    const QString path = InstanceChannel::pathFor("dev.test.three");
    // Nothing exists at the path yet.
    EXPECT_EQ(InstanceChannel::handOver(path, {}), InstanceChannel::Sent::noInstance);
    // A socket file nobody listens on, as a crashed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first, so the name copied in below without its terminator still ends in a zero. The
    // path must be shorter than sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // bind makes the file, and closing the descriptor does not remove it. With no listener, a
    // connection is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
    // A refused connection counts as no instance, which is what lets the claim below replace the
    // file.
    EXPECT_EQ(InstanceChannel::handOver(path, {}), InstanceChannel::Sent::noInstance);
    InstanceChannel next(path);
    EXPECT_EQ(next.claim({}), InstanceChannel::Claim::ours);
    EXPECT_EQ(InstanceChannel::handOver(path, {}), InstanceChannel::Sent::taken);
}

TEST(InstanceChannel, AnInstanceThatTakesButNeverAnswersIsNoAnswer)
{
    const QString path = InstanceChannel::pathFor("dev.test.four");
    // It listens, so connections succeed, but nothing here reads from them or replies.
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(path));
    EXPECT_EQ(InstanceChannel::handOver(path, {"x"}, 200), InstanceChannel::Sent::noAnswer);
    InstanceChannel late(path);
    // Somebody holds the path, so the claim must neither take it over nor begin to listen.
    EXPECT_EQ(late.claim({}, 200), InstanceChannel::Claim::noAnswer);
    EXPECT_FALSE(late.listening());
}

TEST(InstanceChannel, MalformedOrOversizedMessagesAreDropped)
{
    const QString path = InstanceChannel::pathFor("dev.test.five");
    InstanceChannel channel(path);
    ASSERT_EQ(channel.claim({}), InstanceChannel::Claim::ours);
    QList<QStringList> got;
    channel.setHandler([&](const QStringList& arguments) { got << arguments; });
    // In turn: an object instead of an array, an array of numbers, no JSON, and a message over the
    // limit that has no line end.
    for (const QByteArray& bad : {QByteArray("{\"a\":1}\n"), QByteArray("[1,2]\n"), QByteArray("nonsense\n"),
                                  QByteArray(InstanceChannel::maxMessage + 10, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(1000) || socket.state() == QLocalSocket::ConnectedState);
        socket.write(bad);
        bool gone = false;
        QObject::connect(&socket, &QLocalSocket::disconnected, [&] { gone = true; });
        // The loop runs the channel's side as well as this socket's, and ends when the channel
        // hangs up or after five seconds.
        QEventLoop loop;
        QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // If the hang-up has already happened its signal will not come again, so the loop is
        // skipped.
        if (socket.state() != QLocalSocket::UnconnectedState) loop.exec();
        EXPECT_TRUE(gone || socket.state() == QLocalSocket::UnconnectedState);
    }
    EXPECT_EQ(got, QList<QStringList>{});
    // After four bad messages the channel still serves a good one.
    EXPECT_EQ(InstanceChannel::handOver(path, {"still here"}), InstanceChannel::Sent::taken);
    EXPECT_EQ(got, QList<QStringList>{{"still here"}});
}

namespace {

// Runs events until `done` holds, at most five seconds.
bool until(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    // An interval of zero fires whenever the loop has no other events left, so the condition is
    // seen soon after it turns true.
    tick.start(0);
    // The loop is the timer's context, so a shot still pending when this function returns is
    // dropped with it.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    // Asked once more, so a timeout gives the real state and not a plain false.
    return done();
}

}  // namespace

TEST(InstanceChannel, AHandOverUpToTheLimitIsTakenAndOneByteMoreIsNot)
{
    const QString path = InstanceChannel::pathFor("dev.test.six");
    InstanceChannel channel(path);
    ASSERT_EQ(channel.claim({}), InstanceChannel::Claim::ours);
    QList<QStringList> got;
    channel.setHandler([&](const QStringList& arguments) { got << arguments; });
    // ["…"] and its line end: five bytes around the text.
    const QString fits(InstanceChannel::maxMessage - 5, QLatin1Char('a'));
    // Letters of one byte each: maxMessage - 4 of them and the five around them make maxMessage +
    // 1.
    const QString over(InstanceChannel::maxMessage - 4, QLatin1Char('b'));
    // The message is dropped without a reply, which the sender sees as no answer, and the handler
    // is not called.
    EXPECT_EQ(InstanceChannel::handOver(path, {over}), InstanceChannel::Sent::noAnswer);
    EXPECT_EQ(got, QList<QStringList>{});
    EXPECT_EQ(InstanceChannel::handOver(path, {fits}), InstanceChannel::Sent::taken);
    EXPECT_EQ(got, QList<QStringList>{{fits}});
}

TEST(InstanceChannel, ALaunchHalfwayThroughItsLineHoldsNoOtherUp)
{
    const QString path = InstanceChannel::pathFor("dev.test.seven");
    InstanceChannel channel(path);
    ASSERT_EQ(channel.claim({}), InstanceChannel::Claim::ours);
    QList<QStringList> got;
    channel.setHandler([&](const QStringList& arguments) { got << arguments; });

    QLocalSocket slow;
    slow.connectToServer(path);
    ASSERT_TRUE(slow.waitForConnected(1000));
    slow.write("[\"tromble://chat/");
    // Makes sure the half line has left this socket before the other launch begins.
    ASSERT_TRUE(slow.waitForBytesWritten(1000));
    EXPECT_EQ(InstanceChannel::handOver(path, {"quick"}), InstanceChannel::Sent::taken);
    EXPECT_EQ(got, QList<QStringList>{{"quick"}});

    // The rest of its line, later: it is taken whole.
    slow.write("mission/news\"]\n");
    // The reply "ok" with its line end is three bytes; a lost connection ends the wait as well, so
    // that the checks below can fail at once.
    ASSERT_TRUE(until([&] { return slow.bytesAvailable() >= 3 || slow.state() != QLocalSocket::ConnectedState; }));
    EXPECT_EQ(slow.readAll(), "ok\n");
    // The order is that of the finished lines, not of the connections: the slow launch connected
    // first and comes second.
    EXPECT_EQ(got, (QList<QStringList>{{"quick"}, {"tromble://chat/mission/news"}}));
}

TEST(InstanceChannel, APeerThatClosesWithoutAReplyIsNoAnswer)
{
    const QString path = InstanceChannel::pathFor("dev.test.eight");
    QLocalServer rude;
    ASSERT_TRUE(rude.listen(path));
    QObject::connect(&rude, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = rude.nextPendingConnection()) socket->abort();
    });
    // The connection itself worked, so this is not a missing instance, though no reply came.
    EXPECT_EQ(InstanceChannel::handOver(path, {"x"}), InstanceChannel::Sent::noAnswer);
}

TEST(InstanceChannel, ItsSocketGoesWithItButOneThatReplacedItStays)
{
    const QString path = InstanceChannel::pathFor("dev.test.nine");
    {
        InstanceChannel channel(path);
        ASSERT_EQ(channel.claim({}), InstanceChannel::Claim::ours);
        ASSERT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));

    // Declared outside the block so that it outlives the channel.
    QLocalServer other;
    {
        InstanceChannel channel(path);
        ASSERT_EQ(channel.claim({}), InstanceChannel::Claim::ours);
        // Another instance took the name over meanwhile.
        ASSERT_TRUE(QFile::remove(path));
        // The path now names another file than the one the channel made. Its destructor must tell
        // them apart, or it would remove the socket of a live instance.
        ASSERT_TRUE(other.listen(path));
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(InstanceChannel::handOver(path, {}, 200), InstanceChannel::Sent::noAnswer);  // the other's, mute
}

// A launch that finds another one settling the claim waits for it, then hands its
// arguments to the instance the other became; the lock's file goes with its holder.
TEST(InstanceChannel, ALaunchWaitsForOneClaimingAtTheSameTime)
{
    const QString path = InstanceChannel::pathFor("dev.test.race");
    const QByteArray name = QFile::encodeName(path);
    const QByteArray lockName = QFile::encodeName(path + ".lock");
    // The other launch: holds the lock while it comes to listen, a while after this
    // one has begun its claim, then answers the one hand-over.
    const int lock = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    // Held before the claim starts, so the claim cannot get the lock until the thread below lets
    // go.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // Woken when this launch opens the lock's file to ask for it.
    const int opened = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(opened, 0);
    // Added after this test's own open, so that the first event is the claim's open and not its
    // own.
    ASSERT_GE(::inotify_add_watch(opened, lockName.constData(), IN_OPEN), 0);
    const auto ready = [](int fd) {
        pollfd one{fd, POLLIN, 0};
        return ::poll(&one, 1, 20000) == 1;
    };
    QByteArray heard;
    // On a thread of its own, as the claim keeps the main thread busy until it is settled.
    std::thread other([&] {
        char event[4096];
        if (ready(opened)) (void)::read(opened, event, sizeof event);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Listening comes before the lock is let go: a launch that gets the lock and found nobody
        // at the path would claim it for itself.
        ASSERT_EQ(::listen(listener, 4), 0);
        ::unlink(lockName.constData());
        ::close(lock);
        const int peer = ready(listener) ? ::accept(listener, nullptr, nullptr) : -1;
        char chunk[256];
        // The line may arrive in pieces, so reading goes on to the line end. Without a peer, read
        // fails on -1 and the loop ends.
        while (!heard.contains('\n')) {
            const ssize_t n = ::read(peer, chunk, sizeof chunk);
            if (n <= 0) break;
            heard.append(chunk, n);
        }
        if (peer >= 0) (void)::write(peer, "ok\n", 3);
        if (peer >= 0) ::close(peer);
        ::close(listener);
        ::unlink(name.constData());
    });
    InstanceChannel late(path);
    EXPECT_EQ(late.claim({"--usage"}), InstanceChannel::Claim::handedOver);
    EXPECT_FALSE(late.listening());
    other.join();
    ::close(opened);
    // Written by the thread and read here after join, so the two never touch it at once.
    EXPECT_EQ(heard, "[\"--usage\"]\n");
    // The waiting launch must not leave a lock file of its own behind either.
    EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
}

namespace {

// A stand-in for an instance whose main thread is busy: it listens from the start
// but takes a launch only when the test says, long after the launch's bound.
class BusyInstance {
public:
    // Binds and listens but accepts nothing: the kernel completes connections and queues them, so
    // a launch can connect and send its line while nobody attends to it.
    explicit BusyInstance(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_listening = ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_listener, 4) == 0;
    }
    ~BusyInstance() { close(); }
    bool listening() const { return m_listening; }
    // Takes the launch that waits, reads its line and answers it.
    QByteArray answer()
    {
        QByteArray heard;
        const int peer = ready(m_listener) ? ::accept(m_listener, nullptr, nullptr) : -1;
        char chunk[256];
        // Each wait for more is bounded, and a launch that has gone away reads as zero bytes,
        // which ends the loop.
        while (peer >= 0 && !heard.contains('\n') && ready(peer)) {
            const ssize_t n = ::read(peer, chunk, sizeof chunk);
            if (n <= 0) break;
            heard.append(chunk, n);
        }
        if (peer >= 0) (void)::write(peer, "ok\n", 3);
        if (peer >= 0) ::close(peer);
        return heard;
    }
    // Ends as a process that dies does: the launch waiting in its queue is let go.
    void close()
    {
        if (m_listener >= 0) ::close(m_listener);
        // Marks the descriptor as closed, so that the destructor after an explicit close() does
        // not close a number that may have been given out again.
        m_listener = -1;
    }

private:
    static bool ready(int fd)
    {
        pollfd one{fd, POLLIN, 0};
        return ::poll(&one, 1, 60000) == 1;
    }
    int m_listener = -1;
    bool m_listening = false;
};

}  // namespace

// A launch gives up on a running copy only when it truly will not answer: one that
// is busy past the bound gets the arguments when it comes to them; one that never
// reads them is given up after the patience; one that ends is given up at once.
TEST(InstanceChannel, ALaunchWaitsForACopyBusyPastTheBound)
{
    enum class Then { answers, neverReads, ends };
    const struct {
        const char* name;
        Then then;
        int patienceMs;
        InstanceChannel::Sent expected;
    } cases[] = {
        {"busy, then answers", Then::answers, 60000, InstanceChannel::Sent::taken},
        {"never reads", Then::neverReads, 300, InstanceChannel::Sent::noAnswer},
        {"ends while busy", Then::ends, 60000, InstanceChannel::Sent::noAnswer},
    };
    // The instance comes back after 20 times this, 1000 ms: well past the bound of 50 but far
    // within a patience of 60000. The copy that never reads is given a patience of 300, to keep
    // its rounds short.
    const int boundMs = 50;
    int next = 0;
    for (const auto& c : cases) {
        // Each case runs against both ways of handing over, handOver and handOverBare.
        for (const bool bare : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bare ? ", bare" : ", with events"));
            // A new path for each round, so that no round meets the socket of another.
            const QString path = InstanceChannel::pathFor("dev.test.busy" + QString::number(next++));
            BusyInstance busy(path);
            ASSERT_TRUE(busy.listening());
            QByteArray heard;
            // Context of the timer below. It goes at the end of the round, before heard and busy,
            // and takes a pending shot with it; the shot refers to both.
            QObject round;
            // Its main thread comes back to the socket long after the launch's bound.
            if (c.then != Then::neverReads)
                QTimer::singleShot(20 * boundMs, &round, [&] {
                    if (c.then == Then::answers) heard = busy.answer();
                    else busy.close();
                });
            // Empty until a launch has returned a result, so it cannot match the expected one by
            // chance.
            std::optional<InstanceChannel::Sent> sent;
            QElapsedTimer clock;
            clock.start();
            if (bare) {
                std::atomic<bool> back = false;
                // The main thread must stay free to run events, since the timer that answers or
                // closes fires there.
                std::thread launch([&] {
                    sent = InstanceChannel::handOverBare(path, {"--team-chat"}, boundMs, c.patienceMs);
                    back = true;
                });
                EXPECT_TRUE(QTest::qWaitFor([&] { return back.load(); }, 120000));
                // sent is written on the other thread; joining first makes it fit to read here.
                launch.join();
            } else {
                // Here the timer can fire only from within this call, so handOver has to run
                // events while it waits.
                sent = InstanceChannel::handOver(path, {"--team-chat"}, boundMs, c.patienceMs);
            }
            EXPECT_EQ(sent, c.expected);
            if (c.then == Then::answers) EXPECT_EQ(heard, "[\"--team-chat\"]\n");
            // Going away is seen as it happens, not after the patience.
            if (c.then == Then::ends) EXPECT_LT(clock.elapsed(), c.patienceMs / 2);
            ::unlink(QFile::encodeName(path).constData());
        }
    }
}
