/*
 * Translates between the relay's bytes and the program's requests and answers, in both directions.
 * Incoming bytes go through parse(), the chunks gather in a Reassembly until the last one arrives,
 * and parsePayload(), route() and bearer() then take apart the request inside; opening the sealed
 * bytes in between is left to the caller. Answers go the other way, through payload() and then,
 * once sealed, cut(). Input that breaks the format yields an empty optional, not an exception.
 */
#include "phone/RelayFrame.h"

#include "base/Time.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace RelayFrame {
namespace {

std::optional<QJsonObject> object(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// JSON numbers are doubles, so the check comes before the cast: 3.0 gives 3, while 3.5 and 1e300
// give nothing.
std::optional<qint64> integer(const QJsonValue& v)
{
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // Exactly representable whole numbers only.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0) return std::nullopt;
    return qint64(d);
}

// The callers check that `count` bytes are there. The bytes 01 02 give 1 * 256 + 2 = 258; the cast
// to quint8 keeps a byte above 127 from being sign-extended.
quint32 bigEndian(const QByteArray& bytes, int count)
{
    quint32 n = 0;
    for (int i = 0; i < count; ++i) n = (n << 8) | quint8(bytes.at(i));
    return n;
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace

std::optional<Frame> parse(const QByteArray& bytes)
{
    if (bytes.size() < 2) return std::nullopt;
    const qsizetype length = bigEndian(bytes, 2);
    // The length is the sender's word, so it is checked against the real size before anything is
    // sliced.
    if (bytes.size() < length + 2) return std::nullopt;
    const auto header = object(QByteArrayView(bytes).sliced(2, length));
    if (!header) return std::nullopt;
    const QJsonValue from = header->value(QStringLiteral("from"));
    const QJsonValue id = header->value(QStringLiteral("id"));
    const auto seq = integer(header->value(QStringLiteral("seq")));
    if (!from.isString() || !id.isString() || !seq) return std::nullopt;
    const QJsonValue last = header->value(QStringLiteral("last"));
    // A missing "last", or one that is no boolean, means more chunks follow.
    return Frame{*header, from.toString(), id.toString(), *seq, last.isBool() && last.toBool(), bytes.sliced(length + 2)};
}

QList<QByteArray> cut(const QByteArray& sealed, const QString& to, const QString& id)
{
    // Rounds up: 262144 bytes make one chunk and 262145 make two. No bytes at all still make one
    // empty chunk, so the receiver gets a frame marked last.
    const qsizetype count = std::max<qsizetype>(1, (sealed.size() + chunkSize - 1) / chunkSize);
    QList<QByteArray> frames;
    for (qsizetype seq = 0; seq < count; ++seq) {
        const QByteArray header = compact(QJsonObject{{QStringLiteral("to"), to},
                                                      {QStringLiteral("id"), id},
                                                      {QStringLiteral("seq"), seq},
                                                      {QStringLiteral("last"), seq == count - 1}});
        if (header.size() >= 65536) return {};
        QByteArray frame;
        frame.reserve(2 + header.size() + chunkSize);
        frame.append(char(header.size() >> 8)).append(char(header.size() & 0xff)).append(header);
        frame.append(QByteArrayView(sealed).sliced(seq * chunkSize, std::min(chunkSize, sealed.size() - seq * chunkSize)));
        frames.append(frame);
    }
    return frames;
}

// Every removal of a single message goes through here, so that the map, the order list and the
// byte count stay in step. The map entry goes last because its cost and its place in the list are
// still needed.
void Reassembly::drop(QHash<QString, Message>::iterator it)
{
    m_bytes -= it->cost;
    m_order.erase(it->place);
    m_messages.erase(it);
}

// Each frame moves its message to the back of m_order, which keeps the list sorted by last touch;
// expiry and eviction can therefore work from the front without a search.
std::optional<QByteArray> Reassembly::add(const Frame& frame)
{
    const qint64 now = Time::nowMs();
    // Those gone quiet are at the front: only they are looked at.
    while (!m_order.empty()) {
        const auto oldest = m_messages.find(m_order.front());
        if (now - oldest->touched < qint64(idleSeconds) * 1000) break;
        drop(oldest);
    }
    const QString key = frame.from + QLatin1Char('|') + frame.id;
    auto it = m_messages.find(key);
    if (it == m_messages.end()) {
        // Room is made before the insert, so the count never passes maxMessages; the new message
        // cannot be the one evicted.
        if (m_messages.size() >= maxMessages) drop(m_messages.find(m_order.front()));
        it = m_messages.insert(key, Message{});
        it->cost = messageCost;
        it->place = m_order.insert(m_order.end(), key);
        m_bytes += messageCost;
    } else {
        // Splicing moves the node without copying it, so the stored `place` iterator stays valid.
        m_order.splice(m_order.end(), m_order, it->place);
    }
    Message& m = *it;
    // A repeated number replaces the earlier chunk, and only the difference is counted. A 100-byte
    // chunk replaced by one of 150 had cost 228 and now costs 278, so the totals grow by 50. The
    // old size must be read before the insert overwrites it.
    const auto replaced = m.chunks.constFind(frame.seq);
    const qsizetype before = replaced == m.chunks.cend() ? 0 : replaced->size();
    const qsizetype beforeCost = replaced == m.chunks.cend() ? 0 : before + chunkCost;
    m.chunks.insert(frame.seq, frame.chunk);
    m.data += frame.chunk.size() - before;
    const qsizetype change = frame.chunk.size() + chunkCost - beforeCost;
    m.cost += change;
    m_bytes += change;
    m.touched = now;
    if (m.data > maxMessageBytes || m.chunks.size() > maxChunks) {
        drop(it);
        return std::nullopt;
    }
    // Over the bound for all messages: the others touched longest ago make way.
    while (m_bytes > maxTotalBytes && m_order.front() != key) drop(m_messages.find(m_order.front()));
    // Erasing other entries may have moved this one inside the QHash, so the iterator and the
    // reference `m` are no longer used.
    it = m_messages.find(key);
    if (!frame.last) return std::nullopt;

    // The chunks are moved out first, since drop() destroys the entry. The message is gone from
    // here on, whether or not it proves complete.
    const QMap<qint64, QByteArray> chunks = std::move(it->chunks);
    const qsizetype data = it->data;
    drop(it);
    // The keys are distinct, so the right count with first key 0 and last key seq proves there is
    // no gap. With chunks 0 and 2 and a final seq of 2, the count is 2 instead of 3 and the
    // message is lost. A final chunk that overtakes others thus fails too.
    if (frame.seq < 0 || chunks.size() != frame.seq + 1 || chunks.firstKey() != 0 || chunks.lastKey() != frame.seq)
        return std::nullopt;
    QByteArray joined;
    joined.reserve(data);
    for (const QByteArray& chunk : chunks) joined.append(chunk);
    return joined;
}

std::optional<Request> parsePayload(const QByteArray& payload)
{
    if (payload.size() < 4) return std::nullopt;
    const qsizetype length = bigEndian(payload, 4);
    // The four length bytes are taken off the size first: a 10-byte payload can hold a head of at
    // most 6.
    if (payload.size() - 4 < length) return std::nullopt;
    const auto head = object(QByteArrayView(payload).sliced(4, length));
    if (!head) return std::nullopt;
    const QJsonValue method = head->value(QStringLiteral("method"));
    const QJsonValue path = head->value(QStringLiteral("path"));
    if (head->value(QStringLiteral("t")) != QJsonValue(QStringLiteral("req")) || !method.isString() || !path.isString())
        return std::nullopt;
    return Request{*head, method.toString(), path.toString(), payload.sliced(4 + length)};
}

QByteArray payload(const QJsonObject& head, const QByteArray& body)
{
    const QByteArray json = compact(head);
    const quint32 n = quint32(json.size());
    QByteArray out;
    out.reserve(4 + json.size() + body.size());
    out.append(char(n >> 24)).append(char((n >> 16) & 0xff)).append(char((n >> 8) & 0xff)).append(char(n & 0xff));
    return out.append(json).append(body);
}

// For "/a%20b?x=1&x=2" the path is "/a b" and x is "1". Decoding happens after the URL is split,
// so an escaped "?" stays part of the path.
Route route(const QString& path)
{
    const QUrl url(path, QUrl::StrictMode);
    if (!url.isValid()) return {path, {}};
    Route r{url.path(QUrl::FullyDecoded), {}};
    if (url.hasQuery()) {
        for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            if (!r.query.contains(name)) r.query.insert(name, value);
    }
    return r;
}

std::optional<QString> bearer(const QJsonObject& head)
{
    const QJsonValue headers = head.value(QStringLiteral("headers"));
    if (!headers.isObject()) return std::nullopt;
    const QJsonObject h = headers.toObject();
    std::optional<QString> value;
    // The loop runs on after a match, because a later header whose value is no text still rejects
    // the whole set.
    for (auto it = h.begin(); it != h.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        if (!value && it.key().toLower() == QStringLiteral("authorization")) value = it.value().toString();
    }
    if (!value || value->left(7).compare(QStringLiteral("bearer "), Qt::CaseInsensitive) != 0) return std::nullopt;
    QString token = value->mid(7);
    // Only spaces and tabs are trimmed. A header with the scheme and nothing but blanks after it
    // gives an empty token, not an absent one, so the caller has to tell these apart.
    qsizetype start = 0, end = token.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(token.at(start))) ++start;
    while (end > start && blank(token.at(end - 1))) --end;
    return token.mid(start, end - start);
}

}  // namespace RelayFrame
