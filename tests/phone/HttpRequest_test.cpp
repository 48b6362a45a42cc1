// The local server's reading of a request: when the bytes make a whole request,
// and which fields they carry.
#include "phone/HttpRequest.h"

#include <gtest/gtest.h>

using Scan = HttpRequest::Scan;

TEST(HttpRequest, ScanWaitsForTheHeadAndAWholeBody)
{
    const QByteArray head10 = "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n";
    const struct {
        const char* name;
        QByteArray buffer;
        // Either flag ends the waiting. Before the blank line that means closing without an
        // answer; after it, the request is answered with the part of the body that came.
        bool peerDone, failed;
        Scan::What what;
        QByteArray body;
    } cases[] = {
        {"head not ended", "GET / HTTP/1.1\r\n", false, false, Scan::more, {}},
        {"peer closed before the head ended", "GET / HTTP/1.1\r\n", true, false, Scan::close, {}},
        {"read failed before the head ended", "GET /", false, true, Scan::close, {}},
        {"65,536 bytes, no blank line", QByteArray(65536, 'a'), false, false, Scan::more, {}},
        {"65,537 bytes, no blank line", QByteArray(65537, 'a'), false, false, Scan::close, {}},
        {"blank line late in a large buffer", QByteArray(100000, 'a') + "\r\n\r\n" + QByteArray(400000, 'b'), false, false,
         Scan::answer, QByteArray(400000, 'b')},
        {"no length: answered at once", "GET / HTTP/1.1\r\n\r\nextra", false, false, Scan::answer, "extra"},
        {"length 10, 4 bytes", head10 + "abcd", false, false, Scan::more, {}},
        {"length 10, 4 bytes, half-closed", head10 + "abcd", true, false, Scan::answer, "abcd"},
        {"length 10, 4 bytes, failed", head10 + "abcd", false, true, Scan::answer, "abcd"},
        {"length 10, 12 bytes", head10 + "abcdefghijkl", false, false, Scan::answer, "abcdefghijkl"},
        {"length 25,000,000 not waited for", "POST / HTTP/1.1\r\nContent-Length: 25000000\r\n\r\nab", false, false,
         Scan::answer, "ab"},
        {"length 24,999,999 waited for", "POST / HTTP/1.1\r\nContent-Length: 24999999\r\n\r\nab", false, false, Scan::more, {}},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -3\r\n\r\n", false, false, Scan::answer, {}},
        {"head not UTF-8", "GET /\xff HTTP/1.1\r\n\r\n", false, false, Scan::answer, {}},
    };
    for (const auto& c : cases) {
        // A scan depends only on the buffer and the two flags, so each row stands alone. The
        // 65,536-byte limit applies while the blank line is missing: a head of 100,000 bytes that
        // has its blank line is still answered. A declared length says how long to wait, not where
        // to cut: with length 10, all 12 bytes are passed on.
        const Scan scan = HttpRequest::scan(c.buffer, c.peerDone, c.failed);
        EXPECT_EQ(scan.what, c.what) << c.name;
        // The body means something only for an answer, so rows that wait or close are not checked
        // for one.
        if (c.what == Scan::answer) {
            EXPECT_EQ(scan.body, c.body) << c.name;
        }
    }
    // A head that is not valid UTF-8 is still answered, but comes back as empty text, so nothing
    // can be read from it.
    EXPECT_EQ(HttpRequest::scan("GET /\xff HTTP/1.1\r\n\r\n", false, false).head, QString());
}

TEST(HttpRequest, ContentLengthIsTheFirstLinesWholeNumber)
{
    const struct {
        const char* head;
        // The length is signed, and -5 comes back as it is, not as 0. Missing, blank, malformed
        // and overflowing values all give 0; the twenty-digit one does not fit in 64 bits. Of two
        // length lines the first decides, so 3 wins over 9.
        qint64 length;
    } cases[] = {
        {"POST / HTTP/1.1\r\nContent-Length: 10", 10},
        {"POST / HTTP/1.1\r\ncontent-length:\t 7 \t", 7},
        {"POST / HTTP/1.1\r\nCONTENT-LENGTH: +5", 5},
        {"POST / HTTP/1.1\r\nContent-Length: -5", -5},
        {"POST / HTTP/1.1\r\nContent-Length:", 0},
        {"POST / HTTP/1.1\r\nContent-Length:   ", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 1x", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 9", 3},
        {"POST / HTTP/1.1\r\nX-Content-Length: 3", 0},
        {"POST / HTTP/1.1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpRequest::contentLength(QString::fromUtf8(c.head)), c.length) << c.head;
}

TEST(HttpRequest, ParsesMethodPathAndQuery)
{
    const struct {
        const char* head;
        const char* method;
        const char* path;
        // An undecodable target is kept whole: with %zz, or with %ff, which is not UTF-8, the
        // question mark and what follows stay in the path and the query is empty. Otherwise the
        // host and any fragment are dropped, %2F becomes a plain slash, and a plus sign stays a
        // plus sign.
        QMap<QString, QString> query;
    } cases[] = {
        {"GET /olvek/hello HTTP/1.1", "GET", "/olvek/hello", {}},
        {"get  /x   HTTP/1.1", "get", "/x", {}},
        {"POST /olvek/call/decline?a=1&a=2&flag HTTP/1.1", "POST", "/olvek/call/decline", {{"a", "1"}, {"flag", ""}}},
        {"GET /olvek/mirel%2Favatar.png HTTP/1.1", "GET", "/olvek/mirel/avatar.png", {}},
        {"GET /p?q=a+b%20c&n%61me=%C3%A9 HTTP/1.1", "GET", "/p", {{"q", "a+b c"}, {"name", "é"}}},
        {"GET http://localhost:8787/olvek/hello?x=1 HTTP/1.1", "GET", "/olvek/hello", {{"x", "1"}}},
        {"GET /a#frag HTTP/1.1", "GET", "/a", {}},
        {"GET /bad%zz?x=1 HTTP/1.1", "GET", "/bad%zz?x=1", {}},
        {"GET /ok?x=%ff HTTP/1.1", "GET", "/ok?x=%ff", {}},
        {"GET * HTTP/1.1", "GET", "*", {}},
        {"GET", "GET", "", {}},
    };
    for (const auto& c : cases) {
        // The added header line shows that parsing of the request line stops at its end, and the
        // body must come through unchanged.
        const HttpRequest r = HttpRequest::parse(QString::fromUtf8(c.head) + "\r\nHost: x", "body");
        EXPECT_EQ(r.method, QString::fromUtf8(c.method)) << c.head;
        EXPECT_EQ(r.path, QString::fromUtf8(c.path)) << c.head;
        EXPECT_EQ(r.query, c.query) << c.head;
        EXPECT_EQ(r.body, QByteArray("body"));
    }
}

TEST(HttpRequest, TheBearerComesFromTheFirstAuthorizationLineOnly)
{
    const struct {
        const char* lines;
        // No bearer is told apart from an empty one: the scheme with nothing after it gives no
        // value at all. Only the ends are trimmed, so "tok en" keeps its inner space. A first line
        // with another scheme settles it, even if a Bearer line follows.
        std::optional<QString> bearer;
    } cases[] = {
        {"Authorization: Bearer abc", QStringLiteral("abc")},
        {"authorization:  BEARER \t tok en  \t", QStringLiteral("tok en")},
        {"Authorization: Basic abc", std::nullopt},
        {"Authorization: Basic abc\r\nAuthorization: Bearer second", std::nullopt},
        {"Authorization: Bearer", std::nullopt},
        {"Authorization: Bearer ", std::nullopt},
        {"Authorization:Bearer x", QStringLiteral("x")},
        {"X-Authorization: Bearer x", std::nullopt},
        {"Host: y", std::nullopt},
    };
    for (const auto& c : cases) {
        const HttpRequest r = HttpRequest::parse(QStringLiteral("GET / HTTP/1.1\r\n") + QString::fromUtf8(c.lines), {});
        EXPECT_EQ(r.bearer, c.bearer) << c.lines;
    }
}

TEST(HttpRequest, TheReplyHeadIsFixed)
{
    // A reply built with no values is already a complete 404, so a route that fills in nothing
    // still sends a valid answer.
    EXPECT_EQ(HttpReply{}.bytes(), QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                                              "Cache-Control: no-store\r\nConnection: close\r\n\r\nnot found"));
    // Statuses outside the known list fall back to "OK", as 500 and 302 show. A route that starts
    // using a new status needs its reason added, or the status line will say OK.
    const struct {
        int status;
        const char* reason;
    } reasons[] = {{200, "OK"}, {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"},
                   {409, "Conflict"}, {503, "Service Unavailable"}, {500, "OK"}, {302, "OK"}};
    for (const auto& r : reasons) EXPECT_EQ(HttpReply::reason(r.status), QString::fromLatin1(r.reason)) << r.status;
    // The length counts bytes, not characters: this body has seven characters, but the accented
    // letter takes two bytes in UTF-8, which makes 8.
    const HttpReply json{200, QStringLiteral("application/json"), QByteArrayLiteral("{\"é\":1}")};
    EXPECT_TRUE(json.bytes().startsWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 8\r\n"));
}
