// Bytes as a client might send them to the local server: collected, scanned for
// the end of the head and the body's length, and parsed into request fields,
// in every state the connection can be in when they arrive.
#include "Target.h"

#include "phone/HttpListener.h"
#include "phone/HttpRequest.h"

namespace Target {

const char* const name = "http";

void setUp() {}

void one(const QByteArray& input)
{
    for (const bool peerDone : {false, true})
        for (const bool failed : {false, true}) {
            const HttpRequest::Scan scan = HttpRequest::scan(input, peerDone, failed);
            if (scan.what != HttpRequest::Scan::answer) continue;
            const HttpRequest request = HttpRequest::parse(scan.head, scan.body);
            (void)request.query.value(request.path);
            // What the connection does next from the head alone: the body bound and its deadline.
            const qint64 length = HttpRequest::contentLength(scan.head);
            const qsizetype headBytes = input.size() - scan.body.size();
            for (const qint64 allowed : {qint64(0), qint64(64 * 1024), HttpRequest::bodyLimit})
                for (const qint64 room : {HttpListener::maxBuffered, qint64(input.size()), qint64(0)}) {
                    const HttpRequest::Plan plan = HttpRequest::plan(length, allowed, headBytes, scan.body.size(), peerDone, room);
                    if (plan.what == HttpRequest::Plan::read) (void)HttpListener::bodyMs(plan.length);
                    if (plan.keep > scan.body.size() || plan.keep > std::max<qint64>(0, allowed)) __builtin_trap();
                    if (plan.what == HttpRequest::Plan::read && (plan.length > allowed || headBytes + plan.length > room))
                        __builtin_trap();
                }
        }
    // The head alone, whatever it holds, as the parser sees a head that is not UTF-8.
    const QString head = QString::fromUtf8(input);
    (void)HttpRequest::contentLength(head);
    (void)HttpRequest::parse(head, {});
    (void)HttpReply{int(input.size()) - 200, head, input}.bytes();
}

QList<QByteArray> seeds()
{
    return {
        "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /olvek/hello HTTP/1.1\r\nAuthorization: Bearer abc\r\n\r\n",
        "POST /olvek/pair HTTP/1.1\r\nContent-Length: 14\r\n\r\n{\"code\":\"ab\"}",
        "POST /olvek/push?a=1&a=2&flag HTTP/1.1\r\ncontent-length:  4 \r\nauthorization: BEARER  t  \r\n\r\nbody",
        "GET http://localhost:8787/olvek/mirel%2Favatar.png?x=%41%42 HTTP/1.1\r\n\r\n",
        "DELETE /olvek/device HTTP/1.0\r\nAuthorization: Basic zz\r\nAuthorization: Bearer later\r\n\r\n",
        "GET /%zz?%=%&&= HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 25000000\r\n\r\nxx",
        "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n",
        "\r\n\r\n",
        "GET\r\n\r\n",
        "GET /a#frag?b=c HTTP/1.1\r\n\r\n",
        "POST /olvek/call/turn HTTP/1.1\r\nContent-Length: 24000000\r\n\r\nRIFF",
        "POST /olvek/pair HTTP/1.1\r\nContent-Length: 65537\r\n\r\n{",
    };
}

QList<QByteArray> words()
{
    return {"\r\n\r\n", "\r\n", "GET ", "POST ", " HTTP/1.1", "Content-Length: ", "content-length:", "Authorization: ",
            "Bearer ", "bearer\t", "/olvek/", "?", "&", "=", "%", "%2", "%C3%A9", "%ff", "+", "#", "://", "http",
            "24999999", "25000000", "99999999999999999999", "+7", "-"};
}

}  // namespace Target
