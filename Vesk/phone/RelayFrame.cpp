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

std::optional<qint64> integer(const QJsonValue& v)
{
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // Exactly representable whole numbers only.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0) return std::nullopt;
    return qint64(d);
}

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
    if (bytes.size() < length + 2) return std::nullopt;
    const auto header = object(QByteArrayView(bytes).sliced(2, length));
    if (!header) return std::nullopt;
    const QJsonValue from = header->value(QStringLiteral("from"));
    const QJsonValue id = header->value(QStringLiteral("id"));
    const auto seq = integer(header->value(QStringLiteral("seq")));
    if (!from.isString() || !id.isString() || !seq) return std::nullopt;
    const QJsonValue last = header->value(QStringLiteral("last"));
    return Frame{*header, from.toString(), id.toString(), *seq, last.isBool() && last.toBool(), bytes.sliced(length + 2)};
}

QList<QByteArray> cut(const QByteArray& sealed, const QString& to, const QString& id)
{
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

void Reassembly::drop(QHash<QString, Message>::iterator it)
{
    m_bytes -= it->bytes;
    m_messages.erase(it);
}

void Reassembly::dropIdle(const QDateTime& now)
{
    for (auto it = m_messages.begin(); it != m_messages.end();) {
        if (it->touched.secsTo(now) >= idleSeconds) {
            m_bytes -= it->bytes;
            it = m_messages.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<QByteArray> Reassembly::add(const Frame& frame)
{
    const QDateTime now = Time::now();
    dropIdle(now);
    const QString key = frame.from + QLatin1Char('|') + frame.id;
    auto it = m_messages.find(key);
    if (it == m_messages.end()) {
        if (m_messages.size() >= maxMessages) {
            auto oldest = m_messages.begin();
            for (auto o = m_messages.begin(); o != m_messages.end(); ++o)
                if (o->order < oldest->order) oldest = o;
            drop(oldest);
        }
        it = m_messages.insert(key, Message{});
    }
    Message& m = *it;
    const qsizetype change = frame.chunk.size() - m.chunks.value(frame.seq).size();
    m.chunks.insert(frame.seq, frame.chunk);
    m.bytes += change;
    m_bytes += change;
    m.touched = now;
    m.order = ++m_order;
    if (m.bytes > maxMessageBytes || m.chunks.size() > maxChunks) {
        drop(it);
        return std::nullopt;
    }
    // Over the bound for all messages: the others touched longest ago make way.
    while (m_bytes > maxTotalBytes) {
        auto oldest = m_messages.end();
        for (auto o = m_messages.begin(); o != m_messages.end(); ++o)
            if (o.key() != key && (oldest == m_messages.end() || o->order < oldest->order)) oldest = o;
        if (oldest == m_messages.end()) break;
        drop(oldest);
    }
    it = m_messages.find(key);
    if (!frame.last) return std::nullopt;

    const Message done = std::move(*it);
    drop(it);
    if (frame.seq < 0 || done.chunks.size() != frame.seq + 1 || done.chunks.firstKey() != 0 ||
        done.chunks.lastKey() != frame.seq)
        return std::nullopt;
    QByteArray joined;
    joined.reserve(done.bytes);
    for (const QByteArray& chunk : done.chunks) joined.append(chunk);
    return joined;
}

std::optional<Request> parsePayload(const QByteArray& payload)
{
    if (payload.size() < 4) return std::nullopt;
    const qsizetype length = bigEndian(payload, 4);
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
    for (auto it = h.begin(); it != h.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        if (!value && it.key().toLower() == QStringLiteral("authorization")) value = it.value().toString();
    }
    if (!value || value->left(7).compare(QStringLiteral("bearer "), Qt::CaseInsensitive) != 0) return std::nullopt;
    QString token = value->mid(7);
    qsizetype start = 0, end = token.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(token.at(start))) ++start;
    while (end > start && blank(token.at(end - 1))) --end;
    return token.mid(start, end - start);
}

}  // namespace RelayFrame
