#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// One request to the local server, read from the bytes a connection sent: pure
// functions, so the rules can be checked without a socket (and fuzzed).
struct HttpRequest {
    QString method;                 // first word of the request line, case kept
    QString path;                   // percent-decoded; the raw target when it does not parse
    QMap<QString, QString> query;   // first value of a name wins; "+" stays "+"
    std::optional<QString> bearer;  // from the first Authorization line only
    QByteArray body;                // everything after the blank line

    static constexpr qsizetype headLimit = 65536;       // bytes without a blank line before giving up
    static constexpr qint64 bodyLimit = 25'000'000;     // Content-Length from here on is not waited for
    static constexpr qsizetype largestRead = 1'048'576;  // one receive

    // What the bytes collected so far call for.
    struct Scan {
        enum What { more, close, answer };
        What what = more;
        QString head;     // with `answer`: the head as text (empty when not UTF-8)
        QByteArray body;  // with `answer`: every byte after the blank line
    };
    // `peerDone`: the peer has closed its side; `failed`: the last read failed.
    // Without a blank line: close when the peer is done, the read failed or more
    // than headLimit bytes came; else read more. With it: read more while a
    // Content-Length from 1 to bodyLimit - 1 is not yet met and the peer can
    // still send; else answer with what there is.
    static Scan scan(const QByteArray& buffer, bool peerDone, bool failed);

    // What a connection does once it has a head: answer now, keeping `keep`
    // bytes of what came after the head as the body; read a body of `length`;
    // or answer busy, when the body would not fit the `room` left.
    struct Plan {
        enum What { answer, read, busy };
        What what = answer;
        qint64 keep = 0;
        qint64 length = 0;
    };
    // `allowed`: the body the head may send (a longer one is not read at all);
    // `headBytes`: the head with its blank line; `already`: bytes after it so far.
    static Plan plan(qint64 contentLength, qint64 allowed, qsizetype headBytes, qsizetype already, bool peerDone,
                     qint64 room);

    // The first Content-Length line's value; 0 when missing or not a whole number.
    static qint64 contentLength(const QString& head);

    // The request fields of a head and its body.
    static HttpRequest parse(const QString& head, const QByteArray& body);
};

// The reply to one request: status, content type and body; sent with a fixed head.
struct HttpReply {
    int status = 404;
    QString contentType = QStringLiteral("text/plain");
    QByteArray body = QByteArrayLiteral("not found");
    int retryAfter = 0;  // seconds; a Retry-After line only when set (a refusal under load)

    // "OK", "Bad Request", …; "OK" for a code not in the table.
    static QString reason(int status);
    // The head ("HTTP/1.1 …", Content-Type, Content-Length, Cache-Control,
    // Retry-After when set, Connection) and the body, as sent.
    QByteArray bytes() const;
    // "Come back in a second": a request that came whole but finds no room.
    static HttpReply busy();
};
