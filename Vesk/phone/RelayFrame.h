#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <list>
#include <optional>

// The binary side of the relay link, without the link: frames (2-byte header
// length, JSON header, a chunk of sealed bytes), the reassembly of a message's
// chunks, the payload inside the envelope (4-byte head length, JSON head,
// body) and the list of messages already handled.
namespace RelayFrame {

constexpr qsizetype chunkSize = 262144;

struct Frame {
    QJsonObject header;
    QString from;
    QString id;
    qint64 seq = 0;
    bool last = false;
    QByteArray chunk;
};

// A frame from the relay; nothing for one too short for its header, a header
// that is no JSON object, or "from", "id" or "seq" missing or of another type.
std::optional<Frame> parse(const QByteArray& bytes);

// The frames of an answer: the sealed bytes cut into chunks of `chunkSize`
// (at least one), each with {"to","id","seq","last"}. Empty when a header
// would not fit its 2-byte length.
QList<QByteArray> cut(const QByteArray& sealed, const QString& to, const QString& id);

// The chunks of messages in progress, by sender and message id. Bounded: a
// message whose chunks pass `maxMessageBytes` or `maxChunks` is dropped, at
// most `maxMessages` are in progress and all of them together cost at most
// `maxTotalBytes` (the ones touched longest ago make way), and one without a
// new chunk for `idleSeconds` (on the program's clock) goes. A chunk costs its
// bytes and what holding it takes besides; each frame's work is the same however
// many messages are in progress.
class Reassembly {
public:
    static constexpr qsizetype maxMessageBytes = 32 * 1024 * 1024;
    // Far more than a whole message cut as answers are; 8 KB chunks fill it.
    static constexpr qsizetype maxChunks = 4096;
    static constexpr int maxMessages = 64;
    static constexpr qsizetype maxTotalBytes = 2 * maxMessageBytes;
    static constexpr int idleSeconds = 60;
    // Holding a chunk beyond its bytes: its node in the map and its array's header, each an allocation.
    static constexpr qsizetype chunkCost = 128;
    // And a message: its entry, its key and its map.
    static constexpr qsizetype messageCost = 256;

    Reassembly() = default;
    Reassembly(const Reassembly&) = delete;
    Reassembly& operator=(const Reassembly&) = delete;

    // The joined sealed bytes when `frame` completes its message with chunks
    // 0 … seq; nothing while chunks are still awaited or when the final chunk
    // finds numbers missing, stray or negative (the message is then dropped).
    std::optional<QByteArray> add(const Frame& frame);
    void clear()
    {
        m_messages.clear();
        m_order.clear();
        m_bytes = 0;
    }
    int inProgress() const { return int(m_messages.size()); }
    // What the messages in progress cost, chunks' bytes and their holding.
    qsizetype bytes() const { return m_bytes; }

private:
    using Order = std::list<QString>;  // keys, touched longest ago first
    struct Message {
        QMap<qint64, QByteArray> chunks;
        qsizetype data = 0;  // the chunks' bytes
        qsizetype cost = 0;  // what they cost, counted in m_bytes
        qint64 touched = 0;  // ms since the epoch
        Order::iterator place;
    };
    void drop(QHash<QString, Message>::iterator it);
    QHash<QString, Message> m_messages;
    Order m_order;
    qsizetype m_bytes = 0;
};

// A request inside the envelope.
struct Request {
    QJsonObject head;
    QString method;
    QString path;   // as sent, with any query
    QByteArray body;
};
// Nothing for a payload too short for its head, a head that is no JSON object,
// or "t" not "req", "method" or "path" not texts.
std::optional<Request> parsePayload(const QByteArray& payload);
// Head length (4 bytes, big-endian), head, body.
QByteArray payload(const QJsonObject& head, const QByteArray& body);

// The route path (percent escapes decoded; the text itself when it is no URL)
// and the query, the first of repeated names winning.
struct Route {
    QString path;
    QMap<QString, QString> query;
};
Route route(const QString& path);
// The bearer token of an "authorization" header in any letter case; nothing
// when there is none, its scheme is another, or a header value is no text.
std::optional<QString> bearer(const QJsonObject& head);

}  // namespace RelayFrame
