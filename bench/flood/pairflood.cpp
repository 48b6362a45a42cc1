// A flood of wrong pairing codes against the local server, timing a paired
// phone's requests meanwhile. Plain sockets, nothing of the program linked in:
// it talks to a running `--serve-test` server on 127.0.0.1 as any client would.
//
//   pairflood pair <port> <code>                  pairs, prints the token
//   pairflood flood <port> <token> <strangers> <seconds>
//
// The strangers each post a wrong code, read the answer and come again at once;
// the phone asks GET /olvek/mirel every 20 ms, one request at a time. Prints the
// phone's median, p99 and longest time, and how many strangers were answered.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Returns an open descriptor that the caller must close, or -1. A non-blocking socket may still be
// connecting when it is returned; the caller learns the outcome from epoll.
int connectTo(int port, bool blocking)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    // Turns off Nagle's delay, so that small requests go out at once and the wait does not end up
    // in the timings.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EINPROGRESS is the normal result of a non-blocking connect, not a failure.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One whole exchange on a blocking socket: the reply, or empty.
std::string exchange(int port, const std::string& request)
{
    const int fd = connectTo(port, true);
    if (fd < 0) return {};
    // The limit holds for each recv, not for the exchange as a whole. When it runs out, recv
    // returns -1 and the loop below ends with whatever has arrived.
    timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        ::close(fd);
        return {};
    }
    std::string got;
    char buffer[65536];
    // Content-Length is not parsed: the reply ends when the server closes the connection, so the
    // time measured by the caller includes that close.
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    ::close(fd);
    return got;
}

std::string post(const std::string& path, const std::string& body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

int pair(int port, const std::string& code)
{
    const std::string reply = exchange(port, post("/olvek/pair", "{\"code\":\"" + code + "\",\"device_name\":\"bench\"}"));
    const size_t at = reply.find("\"token\":\"");
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test. Success takes both the 200 status and a token in the reply.
    if (reply.rfind("HTTP/1.1 200", 0) != 0 || at == std::string::npos) {
        std::fprintf(stderr, "pairing failed: %s\n", reply.substr(0, 200).c_str());
        return 1;
    }
    // The searched text, from the quote before token to the quote that opens its value, is 9
    // characters long, so this is the first character of the token.
    const size_t start = at + 9;
    std::printf("%s\n", reply.substr(start, reply.find('"', start) - start).c_str());
    return 0;
}

// One slot per simulated client, reused for each of its connections. The fd is -1 while none is
// open, and sent counts the request bytes already written.
struct Stranger {
    int fd = -1;
    size_t sent = 0;
    bool replied = false;
};

// Nearest rank over a sorted copy, so the caller's order is kept. With 100 values, p = 0.5 gives
// 0.5 * 99 + 0.5 = 50, so index 50; p = 0.99 gives 98.51, cut to index 98. An empty list gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// One thread drives all the strangers through epoll while the calling thread plays the phone.
// Returns 0 when no phone request failed, else 1, which becomes the exit code.
int flood(int port, const std::string& token, int count, int seconds)
{
    const std::string wrong = post("/olvek/pair", "{\"code\":\"0123456789abcdef0123456789abcdef\"}");
    // Shared by the two threads: the phone's side sets stop, the strangers' thread raises the
    // counters.
    std::atomic<bool> stop{false};
    std::atomic<long> refused{0}, unanswered{0};

    std::thread strangers([&] {
        const int ep = ::epoll_create1(EPOLL_CLOEXEC);
        std::vector<Stranger> all(static_cast<size_t>(count));
        const auto open = [&](size_t i) {
            Stranger& s = all[i];
            s = Stranger{connectTo(port, false), 0, false};
            if (s.fd < 0) return;
            epoll_event e{};
            e.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
            // Events carry the slot's index, not its descriptor, so the slot is found directly
            // when the event comes back.
            e.data.u64 = i;
            ::epoll_ctl(ep, EPOLL_CTL_ADD, s.fd, &e);
        };
        for (size_t i = 0; i < all.size(); ++i) open(i);
        std::vector<epoll_event> events(1024);
        char buffer[4096];
        while (!stop) {
            // The 100 ms limit lets the thread notice stop even when no socket has anything to
            // report.
            const int n = ::epoll_wait(ep, events.data(), int(events.size()), 100);
            for (int k = 0; k < n; ++k) {
                const size_t i = events[k].data.u64;
                Stranger& s = all[i];
                if (s.fd < 0) continue;
                bool done = false;
                // A send may take only part of the request, so sent remembers where the next one
                // has to go on.
                if ((events[k].events & EPOLLOUT) && s.sent < wrong.size()) {
                    const ssize_t w = ::send(s.fd, wrong.data() + s.sent, wrong.size() - s.sent, MSG_NOSIGNAL);
                    if (w > 0) s.sent += size_t(w);
                    else if (w < 0 && errno != EAGAIN) done = true;
                    // A socket is writable nearly all the time, so with the request out, write
                    // events are dropped; otherwise epoll_wait would keep returning at once.
                    if (s.sent == wrong.size()) {
                        epoll_event e{};
                        e.events = EPOLLIN | EPOLLRDHUP;
                        e.data.u64 = i;
                        ::epoll_ctl(ep, EPOLL_CTL_MOD, s.fd, &e);
                    }
                }
                // Hang-ups and errors are read too, since recv is what turns them into a 0 or an
                // error that ends the connection.
                if (events[k].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                    for (;;) {
                        const ssize_t r = ::recv(s.fd, buffer, sizeof buffer, 0);
                        if (r > 0) {
                            if (!s.replied && std::strncmp(buffer, "HTTP/1.1 403", 12) == 0) s.replied = true;
                            continue;
                        }
                        // EAGAIN only means that nothing more is there yet, so the slot stays open
                        // and waits for its next event.
                        if (r == 0 || errno != EAGAIN) done = true;
                        break;
                    }
                }
                // A connection counts as refused only if a 403 was seen; any other ending counts
                // as unanswered. Closing the descriptor also takes it out of the epoll set, and
                // the same slot then connects again.
                if (done) {
                    (s.replied ? refused : unanswered)++;
                    ::close(s.fd);
                    open(i);
                }
            }
        }
        for (Stranger& s : all)
            if (s.fd >= 0) ::close(s.fd);
        ::close(ep);
    });

    // Let the flood build up before timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Taken after the build-up, so that the printed rate covers the timed stretch alone.
    const long refusedBefore = refused;
    const std::string request = "GET /olvek/mirel HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    std::vector<double> ms;
    int failed = 0;
    std::string firstFailure;
    const auto start = Clock::now();
    auto next = start;
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        const auto t0 = Clock::now();
        const std::string reply = exchange(port, request);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // Only 200 replies enter the timings. Failures are counted, and the first one's status
        // line is kept for the report.
        if (reply.rfind("HTTP/1.1 200", 0) == 0) ms.push_back(took);
        else if (++failed == 1)
            firstFailure = reply.empty() ? std::string("(closed without a reply)") : reply.substr(0, reply.find('\r'));
        // Requests follow a fixed 20 ms grid. After a 50 ms reply the next slot, at 20 ms, is
        // already past, so the following request goes out at once until the grid is caught up.
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(std::max(next, Clock::now()));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Read before stop is set, so refusals during the shutdown stay out of the rate.
    const long served = refused - refusedBefore;
    stop = true;
    // The thread uses this function's locals by reference, so it must end before they do.
    strangers.join();
    std::printf("strangers %4d: paired n=%zu failed=%d median %.1f ms p99 %.1f ms max %.1f ms; strangers refused %.0f/s, unanswered %ld\n",
                count, ms.size(), failed, percentile(ms, 0.5), percentile(ms, 0.99), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()),
                double(served) / elapsed, long(unanswered));
    if (failed) std::printf("  first failure: %s\n", firstFailure.c_str());
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The counts include the program's name and the mode: 4 for pair, 6 for flood. Anything else
    // prints the usage and exits with 2.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pair" && argc == 4) return pair(std::atoi(argv[2]), argv[3]);
    if (mode == "flood" && argc == 6) return flood(std::atoi(argv[2]), argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    std::fprintf(stderr, "usage: pairflood pair <port> <code> | pairflood flood <port> <token> <strangers> <seconds>\n");
    return 2;
}
