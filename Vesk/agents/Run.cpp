/*
 * Reads what a run left in its folder: its result, cost, steps, tool calls, errors and small
 * one-word files. Most readers go through a StampCache, which parses a file again only when its
 * stamp has changed, so repeated questions from views stay cheap. The event log is parsed once
 * into a shared EventLog, from which steps(), log() and asked() each build their own view. A
 * missing or unreadable file gives nothing or an empty list, not an error. Text has to be valid
 * UTF-8, so readers that take only part of a file first trim characters cut at the edge.
 */
#include "agents/Run.h"

#include "agents/FileStamp.h"
#include "base/Files.h"

#include "base/Json.h"
#include "base/Text.h"
#include "base/Time.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QStringDecoder>

#include <atomic>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <ctime>
#include <functional>

namespace {

// How much of result.md is read: views show a long reply by its head and open
// the file itself for the rest, so nothing needs more than this.
constexpr qint64 kResultHead = 1024 * 1024;

// The length of `bytes` without a UTF-8 sequence cut off at its end.
qsizetype utf8Whole(QByteArrayView bytes)
{
    // For 'a' E2 82, a three-byte character missing its last byte, `start` goes from 3 to 2, the
    // lead is E2 and `need` is 3. Only 2 bytes are there, so the answer is 1 and just the 'a'
    // stays.
    qsizetype start = bytes.size();
    // Back over continuation bytes to the last lead byte, at most three.
    while (start > 0 && bytes.size() - start < 4 && (uchar(bytes[start - 1]) & 0xC0) == 0x80) --start;
    // Nothing but continuation bytes, or nothing at all: no lead byte to cut at, so the length
    // stays and strictUtf8() decides.
    if (start == 0) return bytes.size();
    const uchar lead = uchar(bytes[start - 1]);
    const qsizetype need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return bytes.size() - (start - 1) >= need ? bytes.size() : start - 1;
}

// Decodes all of it or nothing. Stateless makes an incomplete sequence at the end count as an
// error; otherwise the decoder would keep it for a next call that never comes.
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Counts file reads, not cache hits. Atomic because StampCache raises it outside its lock.
std::atomic<qint64> readCount{0};

// Parsed file contents, reused while the file's stamp stays the same. Views ask
// the same finished run for its result, cost and log again and again.
template <typename V>
class StampCache {
public:
    // Entries are keyed by path alone. One cache must therefore serve a single `make` and a single
    // `maxBytes`; two readers of the same file, such as eventLogOf() and Run::model(), each need
    // their own.
    explicit StampCache(int capacity) : m_capacity(capacity) {}

    // Reads at most `maxBytes` of the file when given (the head), else all of it.
    V get(const QString& path, const std::function<V(const std::optional<QByteArray>&)>& make, qint64 maxBytes = -1)
    {
        // The stamp is taken before the read. If the file changes in between, the entry carries
        // the older stamp and the next call misses, rather than keeping old contents under a new
        // stamp.
        const auto stamp = FileStamp::ofFile(path);
        // A missing file is not remembered, so it is noticed as soon as it appears.
        if (!stamp) return make(std::nullopt);
        {
            // The lock covers the lookup and the insert but not reading or parsing. Two threads
            // may both miss and parse the same file; the later insert then replaces the earlier.
            QMutexLocker lock(&m_lock);
            const auto it = m_entries.constFind(path);
            if (it != m_entries.cend() && it->first == *stamp) return it->second;
        }
        std::optional<QByteArray> bytes;
        ++readCount;
        if (maxBytes < 0) bytes = Files::read(path);
        else if (const auto part = Files::part(path, 0, maxBytes)) bytes = part->bytes;
        V value = make(bytes);
        // The bytes read must match the stamped size, or the file changed under the read and the
        // value is returned without being kept. With a limit of 1048576, a file of 3000000 bytes
        // is expected to give 1048576 and one of 500 gives 500.
        const qint64 expected = maxBytes < 0 ? qint64(stamp->size) : std::min<qint64>(stamp->size, maxBytes);
        // A stamp taken within two seconds of a change may not move with the next one.
        if (bytes && expected == bytes->size() && stamp->settled(FileStamp::nowMs())) {
            QMutexLocker lock(&m_lock);
            // No entry is singled out for eviction: a full cache is emptied and fills again with
            // what is still asked for.
            if (m_entries.size() >= m_capacity) m_entries.clear();
            m_entries.insert(path, {*stamp, value});
        }
        return value;
    }

private:
    QMutex m_lock;
    // Guarded by m_lock.
    QHash<QString, std::pair<FileStamp, V>> m_entries;
    int m_capacity;
};

std::optional<QJsonObject> metaOf(const Run& run)
{
    // A meta.json that does not parse is remembered as nothing too, until its stamp changes.
    static StampCache<std::optional<QJsonObject>> cache(4096);
    return cache.get(run.file(QStringLiteral("meta.json")), [](const std::optional<QByteArray>& bytes) {
        return bytes ? Json::parseObject(*bytes) : std::nullopt;
    });
}

// The events of events.jsonl, one JSON object per line. A line that does not
// parse (one the engine is still writing, or a broken one) is skipped alone.
QList<QJsonObject> parseEvents(QByteArrayView bytes)
{
    QList<QJsonObject> events;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        if (end > start) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(bytes.sliced(start, end - start).toByteArray(), &error);
            if (error.error == QJsonParseError::NoError && doc.isObject()) events << doc.object();
        }
        // On a last line without a newline `end` is the size, so this steps past it and ends the
        // loop.
        start = end + 1;
    }
    return events;
}

// The parsed log with a flag telling whether its raw bytes hold "ask_agent" at all. The cache
// hands it out behind a pointer to const, since several callers may hold the same log.
struct EventLog {
    QList<QJsonObject> events;
    bool mentionsAskAgent = false;
};

EventLog eventLogOf(const Run& run, bool onlyWithAskAgent)
{
    static StampCache<std::shared_ptr<const EventLog>> cache(32);
    const auto log = cache.get(run.file(QStringLiteral("events.jsonl")), [](const std::optional<QByteArray>& bytes) {
        auto out = std::make_shared<EventLog>();
        if (!bytes) return std::shared_ptr<const EventLog>(out);
        // A plain search of the bytes, so a mere mention in some text sets it too. That is enough
        // for ruling logs out; asked() still checks each block's tool name.
        out->mentionsAskAgent = bytes->contains("ask_agent");
        out->events = parseEvents(*bytes);
        return std::shared_ptr<const EventLog>(out);
    });
    // Spares asked() the walk through a log that cannot hold such a call.
    if (onlyWithAskAgent && !log->mentionsAskAgent) return {};
    return *log;
}

// The objects in message.content. An event without a message, or with plain text as its content,
// gives an empty list, so callers can loop without checking.
QList<QJsonObject> blocksOf(const QJsonObject& event)
{
    QList<QJsonObject> out;
    const QJsonValue message = event.value(QStringLiteral("message"));
    if (!message.isObject()) return out;
    const QJsonValue content = message.toObject().value(QStringLiteral("content"));
    if (!content.isArray()) return out;
    for (const QJsonValue& block : content.toArray())
        if (block.isObject()) out << block.toObject();
    return out;
}

const QString askAgentTool = QStringLiteral("mcp__vesk-team__ask_agent");

// "mcp__vesk-team__ask_agent" becomes "ask_agent"; a name without "__" stays as it is.
QString shortName(const QString& name)
{
    const qsizetype at = name.lastIndexOf(QLatin1String("__"));
    return at < 0 ? name : name.mid(at + 2);
}

QStringList textValues(const QJsonObject& input, bool skipEmpty)
{
    QStringList out;
    // Only the top-level text values are taken; numbers, lists and nested objects are passed over.
    // They come in the key order of QJsonObject, which is sorted, not in the order they were
    // written.
    for (auto it = input.begin(); it != input.end(); ++it) {
        if (!it.value().isString()) continue;
        const QString text = it.value().toString();
        if (skipEmpty && text.isEmpty()) continue;
        out << text;
    }
    return out;
}

QString stepLabel(const QJsonObject& block)
{
    const QJsonValue inputValue = block.value(QStringLiteral("input"));
    const QJsonObject input = inputValue.isObject() ? inputValue.toObject() : QJsonObject();
    const QJsonValue nameValue = block.value(QStringLiteral("name"));
    const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("tool");
    // Has to come before the "mcp__" case, whose prefix this name shares.
    if (name == askAgentTool) {
        const QJsonValue asked = input.value(QStringLiteral("name"));
        return QStringLiteral("Asking ") + (asked.isString() ? asked.toString() : QStringLiteral("an agent"))
            + QChar(0x2026);
    }
    if (name.startsWith(QLatin1String("mcp__"))) {
        // A tool "mcp__notes__find" with the input {"limit": 3, "text": "tea"} is shown as "find:
        // tea".
        const QStringList values = textValues(input, true);
        return values.isEmpty() ? shortName(name) : shortName(name) + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    }
    // The remaining tools are told apart by their input, not by name. An input with both a query
    // and a url is labelled by its query.
    const QJsonValue query = input.value(QStringLiteral("query"));
    if (query.isString()) return QStringLiteral("Searched: ") + query.toString();
    const QJsonValue url = input.value(QStringLiteral("url"));
    if (url.isString()) return QStringLiteral("Read: ") + url.toString();
    return name;
}

// A tool's answer comes either as plain text or as a list of parts. Of a list the text parts are
// joined by line breaks and others, such as pictures, are dropped.
QString answerText(const QJsonObject& block)
{
    const QJsonValue content = block.value(QStringLiteral("content"));
    if (content.isString()) return content.toString();
    if (!content.isArray()) return {};
    QStringList parts;
    for (const QJsonValue& part : content.toArray()) {
        const QJsonValue text = part.toObject().value(QStringLiteral("text"));
        if (part.isObject() && text.isString()) parts << text.toString();
    }
    return parts.join(QLatin1Char('\n'));
}

bool isType(const QJsonObject& object, QLatin1String type)
{
    const QJsonValue v = object.value(QStringLiteral("type"));
    return v.isString() && v.toString() == type;
}

std::optional<QString> textKey(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

namespace RunFiles {

qint64 reads()
{
    return readCount;
}

void countRead()
{
    ++readCount;
}

// Reads the file anew at every call, unlike settledWord(). An empty file gives an empty string,
// while a missing one or one that is not valid UTF-8 gives nothing.
std::optional<QString> text(const QString& path)
{
    ++readCount;
    const auto bytes = Files::read(path);
    if (!bytes) return std::nullopt;
    return strictUtf8(*bytes);
}

std::optional<QString> word(const QString& path)
{
    auto t = text(path);
    if (t) *t = t->trimmed();
    return t;
}

// The same answer as word(), but kept while the file's stamp stays the same. A file changed in the
// last two seconds is still read each time.
std::optional<QString> settledWord(const QString& path)
{
    static StampCache<std::optional<QString>> cache(4096);
    return cache.get(path, [](const std::optional<QByteArray>& bytes) -> std::optional<QString> {
        if (!bytes) return std::nullopt;
        auto t = strictUtf8(*bytes);
        if (t) *t = t->trimmed();
        return t;
    });
}

}  // namespace RunFiles

std::optional<QDateTime> Run::date() const
{
    const QString stamp = id.left(15);
    // left(15) counts UTF-16 units. Asking for 15 UTF-8 bytes as well lets only ASCII through to
    // the parser, as any other character takes more than one byte.
    if (stamp.size() != 15 || stamp.toUtf8().size() != 15) return std::nullopt;
    const auto date = Time::parseRunStamp(stamp);
    if (!date || !date->isValid()) return std::nullopt;
    return date;
}

std::optional<QString> Run::result() const
{
    static StampCache<std::optional<QString>> cache(1024);
    return cache.get(file(QStringLiteral("result.md")), [](const std::optional<QByteArray>& bytes) -> std::optional<QString> {
        // Below the limit the bytes are the whole file, so a broken character at the end is a real
        // error and gives nothing. At the limit the file may go on, and such an end is trimmed
        // instead.
        if (!bytes) return std::nullopt;
        // A head that ends inside a character loses that character, nothing more.
        auto text = bytes->size() < kResultHead ? strictUtf8(*bytes) : strictUtf8(QByteArrayView(*bytes).first(utf8Whole(*bytes)));
        if (!text) return std::nullopt;
        // Spares texts without any mark the regular expression.
        if (text->contains(QLatin1Char('|')) && text->contains(QLatin1Char('{'))) {
            // A say-as mark {written|spoken}: the screen shows the written form.
            static const QRegularExpression mark(QStringLiteral("\\{([^{}|\\n]+)\\|([^{}\\n]+)\\}"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
            // "{3 km|three kilometres}" becomes "3 km". The written part may not contain a bar but
            // the spoken one may, so "{a|b|c}" gives "a".
            text->replace(mark, QStringLiteral("\\1"));
        }
        text->remove(QStringLiteral("[[END_CALL]]"));
        // Comes after the marker is removed, because that can bring line breaks together: a line
        // holding only the marker, followed by a blank line, leaves three in a row.
        text->replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
        // The text ends in exactly one newline. A result with nothing in it is therefore "\n" and
        // not an empty optional, which callers testing for a result should know.
        return text->trimmed() + QLatin1Char('\n');
    }, kResultHead);
}

std::optional<double> Run::cost() const
{
    const auto meta = metaOf(*this);
    if (!meta) return std::nullopt;
    const QJsonValue v = meta->value(QStringLiteral("total_cost_usd"));
    // A missing cost and one that is not a number both give nothing, so that neither is shown as a
    // cost of zero.
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

std::optional<double> Run::seconds() const
{
    const auto meta = metaOf(*this);
    if (!meta) return std::nullopt;
    const QJsonValue v = meta->value(QStringLiteral("duration_ms"));
    if (!v.isDouble()) return std::nullopt;
    // Milliseconds to seconds: 90500 gives 90.5.
    return v.toDouble() / 1000.0;
}

std::optional<qint64> Run::tokens() const
{
    const auto meta = metaOf(*this);
    if (!meta) return std::nullopt;
    const QJsonValue usage = meta->value(QStringLiteral("usage"));
    if (!usage.isObject()) return std::nullopt;
    const QJsonObject counts = usage.toObject();
    qint64 sum = 0;
    for (const char* key : {"input_tokens", "cache_creation_input_tokens", "cache_read_input_tokens", "output_tokens"}) {
        // A count that is missing or not a whole number adds nothing. A usage object without any
        // of the four gives 0, while a missing usage gives nothing.
        if (const auto n = Json::wholeNumberOf(counts.value(QLatin1String(key)))) sum += *n;
    }
    return sum;
}

std::optional<QString> Run::rating() const { return RunFiles::settledWord(file(QStringLiteral("rating"))); }
// Requests::chatAbout() asks only whether there is a value, so even an empty file marks the run as
// a member's.
std::optional<QString> Run::satellite() const { return RunFiles::settledWord(file(QStringLiteral("satellite"))); }
std::optional<QString> Run::watchStatus() const { return RunFiles::settledWord(file(QStringLiteral("watch"))); }
std::optional<QString> Run::heard() const { return RunFiles::settledWord(file(QStringLiteral("heard"))); }
std::optional<QString> Run::mode() const { return RunFiles::settledWord(file(QStringLiteral("mode"))); }

std::optional<QString> Run::image() const
{
    // Whoever shows it opens it by path: a pipe of that name must not reach them.
    const QString path = file(QStringLiteral("input.png"));
    if (!Files::isFile(path)) return std::nullopt;
    return path;
}

std::optional<QString> Run::errorText() const
{
    // Only the end is shown; a long error output is read from its last megabyte,
    // starting at a character boundary.
    constexpr qint64 window = 1 << 20;
    // The negative offset counts from the end of the file.
    const auto end = Files::part(file(QStringLiteral("stderr.txt")), -window, window);
    if (!end) return std::nullopt;
    QByteArrayView bytes = end->bytes;
    if (!end->reachesStart()) {
        // A window that begins inside a character starts with its continuation bytes, and
        // strictUtf8() would reject the whole text for them. If it begins at the second byte of a
        // three-byte character, two bytes are skipped.
        qsizetype skip = 0;
        while (skip < bytes.size() && skip < 4 && isContinuationByte(bytes.at(skip))) ++skip;
        bytes = bytes.sliced(skip);
    }
    const auto text = strictUtf8(bytes);
    if (!text) return std::nullopt;
    // Cut by visible characters, so that none is split, and trimmed afterwards, so fewer than 600
    // may remain.
    const QString tail = Text::graphemeTail(*text, 600).trimmed();
    if (tail.isEmpty()) return std::nullopt;
    return tail;
}

bool Run::isReport() const
{
    // A run without a kind is no report.
    return kind && (*kind == QLatin1String("pull") || *kind == QLatin1String("report") || *kind == QLatin1String("check"));
}

QStringList Run::steps() const
{
    QStringList out;
    // Looping over a member of the returned EventLog keeps that temporary alive for the whole
    // loop. A function returning a reference into it would not.
    for (const QJsonObject& event : eventLogOf(*this, false).events) {
        if (!isType(event, QLatin1String("assistant"))) continue;
        QStringList labels;
        for (const QJsonObject& block : blocksOf(event))
            if (isType(block, QLatin1String("tool_use"))) labels << stepLabel(block);
        // One entry for each assistant event that calls tools. Calls made in the same event share
        // the entry, one per line.
        if (!labels.isEmpty()) out << labels.join(QLatin1Char('\n'));
    }
    return out;
}

QList<Run::LogEntry> Run::log() const
{
    // Calls and answers arrive in separate events, so they are gathered first and matched by id at
    // the end. The list keeps the calls in the order they were made; the hash finds their answers.
    QList<std::pair<QString, QString>> calls;  // (id, call text)
    QHash<QString, std::pair<QString, bool>> answers;
    for (const QJsonObject& event : eventLogOf(*this, false).events) {
        for (const QJsonObject& block : blocksOf(event)) {
            if (isType(block, QLatin1String("tool_use"))) {
                const auto id = textKey(block, QStringLiteral("id"));
                if (!id) continue;
                const QString name = shortName(textKey(block, QStringLiteral("name")).value_or(QStringLiteral("tool")));
                const QJsonValue input = block.value(QStringLiteral("input"));
                const QString args = textValues(input.toObject(), false).join(QStringLiteral(", "));
                calls.append({*id, args.isEmpty() ? name : name + QStringLiteral(": ") + args});
            } else if (isType(block, QLatin1String("tool_result"))) {
                const auto id = textKey(block, QStringLiteral("tool_use_id"));
                if (!id) continue;
                const QJsonValue isError = block.value(QStringLiteral("is_error"));
                // A second answer to the same id replaces the first. A missing is_error, or one
                // that is not a boolean, counts as no error.
                answers.insert(*id, {Text::graphemeCut(answerText(block), 1500), isError.isBool() && isError.toBool()});
            }
        }
    }
    QList<LogEntry> out;
    out.reserve(calls.size());
    for (const auto& [id, call] : calls) {
        const auto it = answers.constFind(id);
        // Also the state of a call that is still running, so it is not marked as an error.
        if (it == answers.cend()) out << LogEntry{call, QStringLiteral("(no answer)"), false};
        else out << LogEntry{call, it->first, it->second};
    }
    return out;
}

QList<Run::Asked> Run::asked() const
{
    // `order` keeps the sequence of the questions, which the hash alone would lose.
    QStringList order;
    QHash<QString, Asked> byId;
    for (const QJsonObject& event : eventLogOf(*this, true).events) {
        for (const QJsonObject& block : blocksOf(event)) {
            if (isType(block, QLatin1String("tool_use"))) {
                // A block without a name compares unequal to the tool's name and is skipped here
                // as well.
                if (textKey(block, QStringLiteral("name")) != askAgentTool) continue;
                const auto id = textKey(block, QStringLiteral("id"));
                if (!id) continue;
                const QJsonObject input = block.value(QStringLiteral("input")).toObject();
                byId.insert(*id, Asked{textKey(input, QStringLiteral("name")).value_or(QStringLiteral("an agent")),
                                       textKey(input, QStringLiteral("question")).value_or(QString()), QString()});
                order << *id;
            } else if (isType(block, QLatin1String("tool_result"))) {
                const auto id = textKey(block, QStringLiteral("tool_use_id"));
                if (!id) continue;
                const auto it = byId.find(*id);
                // The question has to come before its answer in the log; an answer whose id is not
                // known yet is dropped. Until one arrives, the answer stays empty.
                if (it != byId.end()) it->answer = answerText(block);
            }
        }
    }
    QList<Asked> out;
    out.reserve(order.size());
    for (const QString& id : order) out << byId.value(id);
    return out;
}

std::optional<QString> Run::model() const
{
    // The run's own model file comes first; the event log is only asked when that file is missing
    // or not valid UTF-8.
    if (auto own = RunFiles::settledWord(file(QStringLiteral("model")))) return own;
    // Asked again every second while a batch is in flight: read while the head changes only.
    static StampCache<std::optional<QString>> cache(256);
    return cache.get(file(QStringLiteral("events.jsonl")), [](const std::optional<QByteArray>& bytes) -> std::optional<QString> {
        if (!bytes) return std::nullopt;
        const QByteArray& head = *bytes;
        // Only the first line matters: a cut later in the head, even inside a
        // character, does not hide it.
        qsizetype start = 0;
        while (start < head.size()) {
            qsizetype end = head.indexOf('\n', start);
            if (end < 0) end = head.size();
            const QByteArrayView line = QByteArrayView(head).sliced(start, end - start);
            if (!line.trimmed().isEmpty()) {
                // Only this line is checked, as the head may end inside a character further on. If
                // the line itself runs past the head, it is cut, does not parse as JSON and gives
                // nothing.
                if (!strictUtf8(line)) return std::nullopt;
                const auto object = Json::parseObject(line.toByteArray());
                if (!object) return std::nullopt;
                return textKey(*object, QStringLiteral("model"));
            }
            start = end + 1;
        }
        return std::nullopt;
    }, 4000);
}

QList<QJsonObject> Run::tailEvents(qint64 maxBytes) const
{
    if (maxBytes < 0) return {};
    // One byte before the window tells whether the window starts on a line.
    const auto tail = Files::part(file(QStringLiteral("events.jsonl")), -(maxBytes + 1), maxBytes + 1);
    if (!tail) return {};
    const QByteArray& bytes = tail->bytes;
    // The whole file fits in the window, so its first line is complete and must not be dropped.
    if (tail->reachesStart() && bytes.size() <= maxBytes) return parseEvents(bytes);
    // With maxBytes 10, 11 bytes are read. If the first is a newline, the 10 after it start on a
    // line and are all parsed; otherwise everything up to the first newline is the rest of a cut
    // line and is skipped.
    const qsizetype firstLine = bytes.indexOf('\n');
    // No newline in the window means it lies within a single line, of which no complete event can
    // be read.
    if (firstLine < 0) return {};
    return parseEvents(QByteArrayView(bytes).sliced(firstLine + 1));
}

void Run::setDir(const QString& dir)
{
    // `id` has to be set before this is called, as the folder name is compared with it. For the id
    // "r1", "/h/runs/r1" is kept as "/h/runs/" with m_nameIsId true; a folder of another name is
    // kept as the full path. Without a slash `slash` is -1 and the whole string is taken as the
    // name.
    const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
    m_nameIsId = QStringView(dir).mid(slash + 1) == id;
    m_base = m_nameIsId ? dir.left(slash + 1) : dir;
}

size_t qHash(const Run& run, size_t seed)
{
    seed = qHashMulti(seed, run.id, run.dir(), run.status, run.question, run.seen);
    // Whether a field is set goes into the hash as well, so a missing value and an empty one give
    // different input.
    for (const auto* field : {&run.resume, &run.sessionID})
        seed = *field ? qHashMulti(seed, true, field->utf8()) : qHash(false, seed);
    return run.kind ? qHashMulti(seed, true, *run.kind) : qHash(false, seed);
}

size_t qHash(const Run::LogEntry& entry, size_t seed)
{
    return qHashMulti(seed, entry.call, entry.result, entry.error);
}

size_t qHash(const Run::Asked& asked, size_t seed)
{
    return qHashMulti(seed, asked.name, asked.question, asked.answer);
}
