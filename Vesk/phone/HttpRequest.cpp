/*
 * Turns the bytes of an HTTP request into its parts and a reply into bytes, without keeping state
 * between calls. `contentLength` and `plan` decide from the head whether a body is waited for;
 * `parse` takes the request line, query and bearer token apart. `scan` judges a whole buffer from
 * its start at each call, while `plan` works from numbers alone. In `parse` and `contentLength`,
 * broken input gives an empty, zero or raw value instead of an error.
 */
#include "phone/HttpRequest.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace {

const QByteArray endOfHead = QByteArrayLiteral("\r\n\r\n");

QStringList headLines(const QString& head)
{
    // Empty parts are dropped, so the first line with text counts as the request line even after
    // leading blank lines.
    return head.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Spaces and tabs only: a header's value is trimmed of those, nothing else.
QString trimBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

// A decimal whole number with an optional sign; nothing else, nothing larger than 64 bits.
std::optional<qint64> wholeNumber(const QString& text)
{
    qsizetype at = 0;
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) ++at;
    // Catches an empty text and a sign alone.
    if (at == text.size()) return std::nullopt;
    for (qsizetype i = at; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9') return std::nullopt;
    bool ok = false;
    // With only digits left after the sign, this fails just on overflow: 9223372036854775808 is
    // one too many.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%xx" escapes decoded; nothing for a broken escape or bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString& text)
{
    const QByteArray in = text.toUtf8();
    // Escapes become bytes first and are read as UTF-8 only at the end, since one character may
    // take several of them: %C3%A9 is a single letter.
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) != '%') {
            out += in.at(i);
            continue;
        }
        // Both digits must be there: in "ab%4" the percent sign is at 2, and 2 + 2 reaches the
        // size of 4.
        if (i + 2 >= in.size()) return std::nullopt;
        const int high = hexValue(in.at(i + 1));
        const int low = hexValue(in.at(i + 2));
        if (high < 0 || low < 0) return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(out);
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

bool isSchemeChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    if (first) return letter;
    return letter || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
}

// The path and query of a request target: origin form ("/path?query") or
// absolute form ("http://host/path?query"). Nothing for any other target.
struct Target {
    QString path;
    QString query;
    bool hasQuery = false;
};

std::optional<Target> splitTarget(const QString& target)
{
    QString rest = target;
    if (!rest.startsWith(u'/')) {
        const qsizetype colon = rest.indexOf(QStringLiteral("://"));
        if (colon <= 0) return std::nullopt;
        for (qsizetype i = 0; i < colon; ++i)
            if (!isSchemeChar(rest.at(i), i == 0)) return std::nullopt;
        rest = rest.mid(colon + 3);
        qsizetype end = 0;
        while (end < rest.size() && rest.at(end) != u'/' && rest.at(end) != u'?' && rest.at(end) != u'#') ++end;
        // Skips the host: in "host:80/a?b=1" the rest starts at 7. A target that ends with its
        // host leaves an empty path.
        rest = rest.mid(end);
    }
    // The fragment goes before the query is looked for, so "/a#b?c" has the path "/a" and no
    // query.
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) rest.truncate(hash);
    Target out;
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        out.query = rest.mid(question + 1);
        out.hasQuery = true;
        rest.truncate(question);
    }
    out.path = rest;
    return out;
}

std::optional<QMap<QString, QString>> queryItems(const QString& query)
{
    QMap<QString, QString> items;
    for (const QString& item : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        const auto name = percentDecoded(equals < 0 ? item : item.left(equals));
        const auto value = percentDecoded(equals < 0 ? QString() : item.mid(equals + 1));
        if (!name || !value) return std::nullopt;
        // The first of equal names wins: "a=1&a=2&b" gives 1 for a and an empty value for b. A
        // single broken item discards the whole query.
        if (!items.contains(*name)) items.insert(*name, *value);
    }
    return items;
}

}  // namespace

HttpRequest::Scan HttpRequest::scan(const QByteArray& buffer, bool peerDone, bool failed)
{
    Scan out;
    const qsizetype end = buffer.indexOf(endOfHead);
    if (end < 0) {
        out.what = peerDone || failed || buffer.size() > headLimit ? Scan::close : Scan::more;
        return out;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString head = decoder.decode(QByteArrayView(buffer).first(end));
    if (decoder.hasError()) head.clear();
    const qsizetype bodyBytes = buffer.size() - end - endOfHead.size();
    const qint64 length = contentLength(head);
    // A length of `bodyLimit` or more is not waited for; what came by then is the body, as in
    // `plan`.
    if (length >= 1 && length < bodyLimit && bodyBytes < length && !peerDone && !failed) {
        out.what = Scan::more;
        return out;
    }
    out.what = Scan::answer;
    out.head = head;
    out.body = buffer.mid(end + endOfHead.size());
    return out;
}

HttpRequest::Plan HttpRequest::plan(qint64 length, qint64 allowed, qsizetype headBytes, qsizetype already, bool peerDone,
                                    qint64 room)
{
    Plan out;
    // Refused from the head: the body is never read, the route answers without it.
    if (length > allowed) return out;
    // Nothing to wait for (no length, or one too large to wait for): what came is the body.
    if (length < 1 || length >= bodyLimit) {
        // With no length announced, 500 bytes there and 100 allowed, 100 are kept. The inner max
        // stops a negative allowance from giving a negative size.
        out.keep = std::min<qint64>(already, std::max<qint64>(0, allowed));
        return out;
    }
    if (already >= length || peerDone) {
        out.keep = std::min<qint64>(already, allowed);
        return out;
    }
    // The head counts too, as it shares the buffer with the body until that is complete. A sum
    // equal to `room` still fits.
    if (headBytes + length > room) {
        out.what = Plan::busy;
        return out;
    }
    out.what = Plan::read;
    out.length = length;
    return out;
}

qint64 HttpRequest::contentLength(const QString& head)
{
    for (const QString& line : headLines(head)) {
        // The first such line decides; later ones are not looked at. "+12" gives 12, while "12a"
        // or nothing after the colon gives 0. "-5" gives -5, which `plan` treats like no length.
        if (!line.toLower().startsWith(QLatin1String("content-length:"))) continue;
        const QStringList fields = line.split(u':', Qt::SkipEmptyParts);
        if (fields.size() < 2) return 0;
        return wholeNumber(trimBlanks(fields.at(1))).value_or(0);
    }
    return 0;
}

HttpRequest HttpRequest::parse(const QString& head, const QByteArray& body)
{
    HttpRequest request;
    request.body = body;
    const QStringList lines = headLines(head);
    const QStringList words = lines.isEmpty() ? QStringList() : lines.first().split(u' ', Qt::SkipEmptyParts);
    request.method = words.value(0);
    const QString target = words.value(1);

    // Stays the raw target unless path and query both decode: "/a%zz?x=1" is kept whole, with no
    // query items, rather than half decoded.
    request.path = target;
    if (const auto split = splitTarget(target)) {
        const auto path = percentDecoded(split->path);
        const auto query = split->hasQuery ? queryItems(split->query) : std::optional<QMap<QString, QString>>(QMap<QString, QString>());
        if (path && query) {
            request.path = *path;
            request.query = *query;
        }
    }

    for (const QString& line : lines) {
        if (!line.toLower().startsWith(QLatin1String("authorization:"))) continue;
        // 14 is the length of "authorization:". The lowercase copies serve only to compare, so the
        // token keeps its case.
        const QString value = trimBlanks(line.mid(14));
        if (value.toLower().startsWith(QLatin1String("bearer "))) request.bearer = trimBlanks(value.mid(7));
        // Only the first Authorization line counts, even when it carries no bearer token.
        break;
    }
    return request;
}

QString HttpReply::reason(int status)
{
    // A status without a case here reads "OK", so a new one needs its own line.
    switch (status) {
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 409: return QStringLiteral("Conflict");
    case 503: return QStringLiteral("Service Unavailable");
    default: return QStringLiteral("OK");
    }
}

QByteArray HttpReply::bytes() const
{
    // The length is the body's size in bytes, and the body is appended as it is, after the head
    // alone was converted to UTF-8.
    const QString head = QStringLiteral("HTTP/1.1 ") + QString::number(status) + u' ' + reason(status) +
                         QStringLiteral("\r\nContent-Type: ") + contentType + QStringLiteral("\r\nContent-Length: ") +
                         QString::number(body.size()) +
                         QStringLiteral("\r\nCache-Control: no-store") +
                         (retryAfter > 0 ? QStringLiteral("\r\nRetry-After: ") + QString::number(retryAfter) : QString()) +
                         QStringLiteral("\r\nConnection: close\r\n\r\n");
    return head.toUtf8() + body;
}

HttpReply HttpReply::busy()
{
    // The 1 goes out as Retry-After, which is in seconds; `bytes` leaves that header out when the
    // value is 0.
    return HttpReply{503, QStringLiteral("text/plain"), QByteArrayLiteral("busy"), 1};
}
