// Who of the local server's clients waits, who is answered, who is refused and
// who makes way: real sockets on 127.0.0.1 handed to the admission one by one.
#include "phone/HttpAdmission.h"
#include "phone/HttpConnection.h"
#include "support/ClockTimers.h"

#include "LoopClient.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Named: the test files of a folder share one translation unit.
namespace admissiontest {

// Wakes the held routes.
class Release : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

// A listening socket whose connections the test takes in itself, one at a time.
class Door {
public:
    Door()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4096);
        socklen_t size = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~Door() { ::close(m_fd); }
    quint16 port() const { return m_port; }
    // The next connection, non-blocking, as the listener hands it on.
    int next() const { return ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

const QByteArray held = "GET /held HTTP/1.1\r\n\r\n";
const QByteArray whole = "GET /new HTTP/1.1\r\n\r\n";
const QByteArray paired = "GET /mine HTTP/1.1\r\nAuthorization: Bearer paired\r\n\r\n";
const QByteArray stalling = "POST /up HTTP/1.1\r\nContent-Length: 10\r\n\r\nab";

struct Row {
    const char* what;
    int first;             // clients that come first, from one address
    QByteArray firstSend;  // what each of them sends
    int advanceMs;         // then the clock moves
    QByteArray last;       // what the one coming last sends, if it comes
    QByteArray lastGets;   // the start of its reply
    // How the first ones stand at the end: refused, closed without a word, still open or waiting.
    int refused;
    int silent;
    int waiting;
};

}  // namespace admissiontest


TEST(HttpAdmission, WhoWaitsWhoIsAnsweredWhoIsRefusedAndWhoMakesWay)
{
    constexpr int places = HttpAdmission::perAddress;
    constexpr int queue = HttpAdmission::perAddressWaiting;
    const admissiontest::Row rows[] = {
        {"a whole head takes the place of a silent one, who waits again", places, "", 0, admissiontest::whole, "HTTP/1.1 200 OK\r\n", 0, 0,
         places},
        {"silent past the head's limit: closed without a word", places + 4, "", HttpConnection::headMs + HttpAdmission::silentMs,
         "", "", 0, places + 4, 0},
        {"a body that stalls is refused to make way", places, admissiontest::stalling, HttpAdmission::silentMs, admissiontest::whole, "HTTP/1.1 200 OK\r\n", 1,
         0, places - 1},
        {"places and queue full of whole requests: refused, to come back", places + queue, admissiontest::held, 0, admissiontest::whole,
         "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 4\r\nCache-Control: no-store\r\n"
         "Retry-After: 1\r\nConnection: close\r\n\r\nbusy",
         0, 0, places + queue},
        {"a paired phone is let in past all of them", places + queue, admissiontest::held, 0, admissiontest::paired, "HTTP/1.1 200 OK\r\n", 0, 0,
         places + queue},
        {"a whole request waiting past its time is refused", places + 1, admissiontest::held, HttpAdmission::waitMs, "", "", 1, 0, places},
    };
    for (const admissiontest::Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
        ClockTimers timers{clock};
        auto release = std::make_shared<admissiontest::Release>();
        auto admission = std::make_unique<HttpAdmission>(
            [release](HttpRequest request) -> QCoro::Task<HttpReply> {
                if (request.path == QStringLiteral("/held")) co_await qCoro(release.get(), &admissiontest::Release::done);
                co_return HttpReply{200, QStringLiteral("text/plain"), request.path.toUtf8()};
            },
            timers.schedule());
        admission->setGate([](const HttpRequest& head) {
            const bool known = head.bearer == QStringLiteral("paired");
            return HttpPass{known ? HttpRequest::bodyLimit : 64, known};
        });
        admissiontest::Door door;
        std::vector<std::unique_ptr<LoopClient>> first;
        for (int i = 0; i < row.first; ++i) {
            first.push_back(std::make_unique<LoopClient>(door.port()));
            if (!row.firstSend.isEmpty()) ASSERT_TRUE(first.back()->send(row.firstSend));
            admission->take(door.next(), QHostAddress(QHostAddress::LocalHost));
        }
        // Whatever they sent is read and, whole, handed to the route.
        QCoreApplication::processEvents();
        EXPECT_EQ(admission->open(), places);
        EXPECT_EQ(admission->waiting(), row.first - places);
        timers.advance(row.advanceMs);
        std::unique_ptr<LoopClient> last;
        if (!row.last.isEmpty()) {
            last = std::make_unique<LoopClient>(door.port());
            ASSERT_TRUE(last->send(row.last));
            admission->take(door.next(), QHostAddress(QHostAddress::LocalHost));
            ASSERT_TRUE(last->waitClosed());
            EXPECT_TRUE(last->got().startsWith(row.lastGets)) << last->got().constData();
        }
        // A refusal or a close is written before the call that made it returns.
        int refused = 0, silent = 0, waiting = 0;
        for (auto& c : first) {
            if (!c->drain()) ++waiting;
            else if (c->got().startsWith("HTTP/1.1 503 Service Unavailable\r\n") && c->got().contains("\r\nRetry-After: 1\r\n"))
                ++refused;
            else if (c->got().isEmpty()) ++silent;
        }
        EXPECT_EQ(refused, row.refused);
        EXPECT_EQ(silent, row.silent);
        EXPECT_EQ(waiting, row.waiting);
        // The held routes end before the connections go.
        Q_EMIT release->done();
        QCoreApplication::processEvents();
    }
}

#include "HttpAdmission_test.moc"
