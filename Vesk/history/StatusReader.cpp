/*
 * Turns the lines of a growing JSON transcript into the rows and values a status panel draws.
 * update() reads pieces from m_offset on, takeBytes() joins them with m_carry and lets only
 * complete lines through, and take() parses each one and hands it to takeAssistant() or takeUser()
 * by its type. Those two work as a pair: an assistant line opens a tool call under its id, and a
 * later user line with the same id brings its result. The lines must therefore be taken in file
 * order.
 */
#include "history/StatusReader.h"

#include "base/Files.h"
#include "base/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <limits>

namespace {

// Serves both as the block type to look for and as the key that holds the block's words.
const QString kText = QStringLiteral("text");

// Reads exactly `count` ASCII digits, so "07" gives 7; a sign, a space or a text that ends too
// early gives nothing.
std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    if (from + count > text.size()) return std::nullopt;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// False past the end, so parseStamp() can probe a position without checking the length first.
bool charAt(QStringView text, qsizetype at, char c)
{
    return at < text.size() && text.at(at) == QLatin1Char(c);
}

// The text form of a task id: a text as itself, a number as its digits.
QString idText(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // A whole number loses its fraction, so 3 and "3" name the same task.
        if (d == double(qint64(d))) return QString::number(qint64(d));
        // 17 significant digits are enough to keep two different doubles apart.
        return QString::number(d, 'g', 17);
    }
    return {};
}

// The last "/" piece of an input value; empty when it is no text or has no pieces.
QString base(const QJsonObject& input, const QString& key)
{
    // Skipping empty parts lets a trailing slash through: "/src/app/" gives "app".
    const QStringList pieces = input.value(key).toString().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

// A missing or non-text value counts as an empty string before the cut.
QString first(const QJsonObject& input, const QString& key, int count)
{
    return Text::graphemeCut(input.value(key).toString(), count);
}

// Each word upper-case first, the rest lower case.
QString capitalised(QString text)
{
    return Text::capitalizeWords(text.toLower());
}

}  // namespace

// The file is not touched here; the first update() opens it.
StatusReader::StatusReader(QString path) : m_path(std::move(path)) {}

// Checks fixed positions by hand, then a fraction and zone of varying length.
// "2025-03-01T10:00:05.5+0130" has ms 500 and offset 5400, and comes back as 08:30:05.500 UTC.
std::optional<QDateTime> StatusReader::parseStamp(QStringView t)
{
    // yyyy-MM-ddTHH:mm:ss.f… then Z or ±HH:mm (or ±HHmm)
    const auto year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
    const auto hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (!charAt(t, 4, '-') || !charAt(t, 7, '-') || !charAt(t, 10, 'T') || !charAt(t, 13, ':')
        || !charAt(t, 16, ':') || !charAt(t, 19, '.'))
        return std::nullopt;
    qsizetype at = 20;
    int ms = 0, fractionDigits = 0;
    while (at < t.size() && t.at(at) >= QLatin1Char('0') && t.at(at) <= QLatin1Char('9')) {
        // Digits after the third are dropped, not rounded, but still counted and stepped over.
        if (fractionDigits < 3) ms = ms * 10 + (t.at(at).unicode() - '0');
        ++fractionDigits;
        ++at;
    }
    if (fractionDigits == 0) return std::nullopt;
    // A short fraction is padded to milliseconds: ".5" goes from 5 to 50 to 500.
    for (int i = fractionDigits; i < 3; ++i) ms *= 10;
    int offset = 0;
    if (charAt(t, at, 'Z')) {
        ++at;
    } else if (charAt(t, at, '+') || charAt(t, at, '-')) {
        const int sign = charAt(t, at, '-') ? -1 : 1;
        const auto oh = digits(t, at + 1, 2);
        const bool colon = charAt(t, at + 3, ':');
        // The minutes start one place later when a colon parts them from the hours; the step past
        // the zone below differs by the same one.
        const auto om = digits(t, at + (colon ? 4 : 3), 2);
        if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
        offset = sign * (*oh * 3600 + *om * 60);
        at += colon ? 6 : 5;
    } else {
        return std::nullopt;
    }
    // Anything after the zone makes the whole text invalid.
    if (at != t.size()) return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, ms);
    // The digit checks let a month 13 or an hour 25 through; this is where they are turned away.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

bool StatusReader::update()
{
    // Read in pieces, so a long transcript's first read never holds all of it at once.
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    auto read = Files::part(m_path, qint64(m_offset), kPiece);
    // Nothing has changed yet, so the next call tries again from the same offset.
    if (!read) return false;
    // An equal size is no reset: the read then brings no bytes and the loop ends at once.
    if (quint64(read->fileSize) < m_offset) {
        // Replaced or cut: read the shorter file again from its start.
        startOver();
        read = Files::part(m_path, 0, kPiece);
        if (!read) return false;
    }
    bool newline = false;
    while (true) {
        const QByteArray& bytes = read->bytes;
        if (bytes.isEmpty()) break;
        // By what was read, not by the size seen at opening: bytes appended in
        // between are read now and so never read twice.
        m_offset += quint64(bytes.size());
        // takeBytes() stands on the left so that it runs for every piece; the other way round,
        // `||` would skip it once a newline was seen.
        newline = takeBytes(bytes) || newline;
        // A piece that is not full reached the end. A file that ends exactly on a piece boundary
        // takes one more read, which comes back empty.
        if (bytes.size() < kPiece) break;
        read = Files::part(m_path, qint64(m_offset), kPiece);
        // What the earlier pieces gave is kept, and m_offset already stands behind them, so the
        // next update() goes on from there.
        if (!read) break;
    }
    return newline;
}

// Cuts at the last newline and keeps the rest for later. With {"a" carried over, the bytes :1}
// then a newline then {"b" take the line {"a":1} and carry {"b" on.
bool StatusReader::takeBytes(const QByteArray& bytes)
{
    const qsizetype lastNewline = bytes.lastIndexOf('\n');
    if (lastNewline < 0) {
        // A line may span several pieces or calls; it grows here until its newline comes. m_offset
        // already counts these bytes, so they are held nowhere else.
        m_carry += bytes;
        return false;
    }
    if (m_carry.isEmpty()) {
        // With nothing carried over, the lines are viewed inside `bytes` without a copy.
        takeLines(QByteArrayView(bytes).first(lastNewline));
    } else {
        QByteArray joined = std::move(m_carry);
        joined.append(QByteArrayView(bytes).first(lastNewline));
        // A moved-from array has no promised content, so it is emptied explicitly.
        m_carry.clear();
        takeLines(joined);
    }
    m_carry = bytes.mid(lastNewline + 1);
    return true;
}

void StatusReader::takeLines(QByteArrayView bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The caller leaves off the last newline, so the final line ends where the bytes do.
        if (end < 0) end = bytes.size();
        // Empty lines are stepped over without being parsed.
        if (end > start) take(bytes.sliced(start, end - start));
        start = end + 1;
    }
}

// Offset and carry must go back together: a leftover half line would be glued to the front of the
// file's first line and spoil it.
void StatusReader::startOver()
{
    m_offset = 0;
    m_carry.clear();
    m_tasks.clear();
    m_taskOrder.clear();
    m_todos.clear();
    m_steps.clear();
}

QList<StatusRow> StatusReader::taskRows() const
{
    if (!m_todos.isEmpty()) return m_todos;
    QList<StatusRow> rows;
    rows.reserve(m_taskOrder.size());
    for (const QString& id : m_taskOrder) {
        const auto it = m_tasks.constFind(id);
        if (it != m_tasks.constEnd()) rows.append(*it);
    }
    return rows;
}

void StatusReader::take(QByteArrayView line)
{
    // Read in place: the document copies what it keeps.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()));
    // A line that is broken JSON, or JSON but no object, is skipped and the reading goes on.
    if (!doc.isObject()) return;
    const QJsonObject object = doc.object();
    const auto at = parseStamp(object.value(QLatin1String("timestamp")).toString());
    // Set before the type is looked at, so lines of other types count as activity too. A line
    // without a valid stamp leaves the last time as it was.
    if (at) m_lastAt = at;
    const QString type = object.value(QLatin1String("type")).toString();
    if (type == QLatin1String("assistant"))
        takeAssistant(object, at);
    else if (type == QLatin1String("user"))
        takeUser(object, at);
}

void StatusReader::takeAssistant(const QJsonObject& line, const std::optional<QDateTime>& at)
{
    if (line.value(QLatin1String("isSidechain")).toBool()) return;
    const QJsonArray content = line.value(QLatin1String("message")).toObject().value(QLatin1String("content")).toArray();
    for (const QJsonValue& value : content) {
        const QJsonObject block = value.toObject();
        if (block.value(QLatin1String("type")).toString() != QLatin1String("tool_use")) continue;
        const QString id = block.value(QLatin1String("id")).toString();
        const QString name = block.value(QLatin1String("name")).toString();
        const QJsonObject input = block.value(QLatin1String("input")).toObject();
        if (name == QLatin1String("TaskCreate")) {
            const QString subject = input.value(QLatin1String("subject")).toString();
            // The task's own id is not known yet, so the subject waits under the call's id until
            // takeUser() meets the result.
            m_creating.insert(id, subject.isEmpty() ? QStringLiteral("Task") : subject);
        } else if (name == QLatin1String("TaskUpdate")) {
            updateTask(input, at);
        } else if (name == QLatin1String("TodoWrite")) {
            writeTodos(input, at);
        } else {
            // Any other tool becomes a step that counts as working until its result sets the end
            // and the state.
            m_steps.append(StatusRow{id, describe(name, input), StatusRow::State::working, at, std::nullopt});
        }
    }
}

void StatusReader::updateTask(const QJsonObject& input, const std::optional<QDateTime>& at)
{
    const QString key = idText(input.value(QLatin1String("taskId")));
    const auto it = m_tasks.find(key);
    // An update for a task not on record is ignored; it creates none.
    if (it == m_tasks.end()) return;
    const QJsonValue subject = input.value(QLatin1String("subject"));
    if (subject.isString()) it->title = subject.toString();
    const QString status = input.value(QLatin1String("status")).toString();
    if (status == QLatin1String("in_progress")) {
        it->state = StatusRow::State::working;
        // Only the first start counts, so a task set back to pending and resumed keeps its
        // original start.
        if (!it->started) it->started = at;
    } else if (status == QLatin1String("completed")) {
        it->state = StatusRow::State::done;
        // A task completed without ever being in progress has no start, so took() gives nothing
        // for it.
        it->ended = at;
    } else if (status == QLatin1String("pending")) {
        it->state = StatusRow::State::pending;
    } else if (status == QLatin1String("deleted")) {
        m_tasks.erase(it);
        // `it` is invalid after the erase; `key` is a separate string and still good for the order
        // list.
        m_taskOrder.removeAll(key);
    }
}

void StatusReader::writeTodos(const QJsonObject& input, const std::optional<QDateTime>& at)
{
    const QJsonArray entries = input.value(QLatin1String("todos")).toArray();
    QList<StatusRow> todos;
    todos.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        QString title = entry.value(QLatin1String("content")).toString();
        // Counted from one: an untitled second entry becomes "Step 2".
        if (title.isEmpty()) title = QStringLiteral("Step ") + QString::number(i + 1);
        StatusRow row{QString::number(i), title, StatusRow::State::pending, std::nullopt, std::nullopt};
        // The same title before: the same todo, so its id and times carry on.
        for (const StatusRow& before : std::as_const(m_todos)) {
            if (before.title != title) continue;
            row.id = before.id;
            row.started = before.started;
            row.ended = before.ended;
            break;
        }
        const QString status = entry.value(QLatin1String("status")).toString();
        if (status == QLatin1String("in_progress")) {
            row.state = StatusRow::State::working;
            if (!row.started) row.started = at;
        } else if (status == QLatin1String("completed")) {
            row.state = StatusRow::State::done;
            if (!row.started) row.started = at;
            if (!row.ended) row.ended = at;
        }
        todos.append(row);
    }
    // Assigned only now, because the loop above still looks up ids and times in the old list.
    m_todos = todos;
}

// A user line brings either tool results or a request. Results are matched by call id to a waiting
// task or a step; only a line without results can set m_ask and begin a new turn.
void StatusReader::takeUser(const QJsonObject& line, const std::optional<QDateTime>& at)
{
    const QJsonValue content = line.value(QLatin1String("message")).toObject().value(QLatin1String("content"));
    const QJsonArray blocks = content.toArray();
    bool results = false;
    for (const QJsonValue& value : blocks) {
        const QJsonObject block = value.toObject();
        if (block.value(QLatin1String("type")).toString() != QLatin1String("tool_result")) continue;
        results = true;
        const QString id = block.value(QLatin1String("tool_use_id")).toString();
        const auto creating = m_creating.find(id);
        if (creating != m_creating.end()) {
            QString taskId = line.value(QLatin1String("toolUseResult")).toObject().value(QLatin1String("task")).toObject()
                                 .value(QLatin1String("id")).toString();
            // Used when the result names no task id as text: with two tasks in the order list the
            // new one becomes "3".
            if (taskId.isEmpty()) taskId = QString::number(m_taskOrder.size() + 1);
            m_tasks.insert(taskId, StatusRow{taskId, *creating, StatusRow::State::pending, std::nullopt, std::nullopt});
            m_taskOrder.append(taskId);
            m_creating.erase(creating);
        }
        // A result whose step was cleared by a newer request finds no match and changes nothing.
        for (StatusRow& step : m_steps) {
            if (step.id != id) continue;
            step.state = block.value(QLatin1String("is_error")).toBool() ? StatusRow::State::failed : StatusRow::State::done;
            step.ended = at;
            break;
        }
    }
    // Results arrive in the middle of a turn, so they must not reach the clearing of the steps
    // below.
    if (results) return;
    // Tested after the results, so a tool result on such a line still closes its step.
    if (line.value(QLatin1String("isMeta")).toBool() || line.value(QLatin1String("isSidechain")).toBool()) return;

    QString text;
    if (content.isString()) {
        text = content.toString();
    } else {
        for (const QJsonValue& value : blocks) {
            const QJsonObject block = value.toObject();
            if (block.value(QLatin1String("type")).toString() != kText) continue;
            // Only the first text block is used, even when it is empty.
            text = block.value(kText).toString();
            break;
        }
    }
    // Commands, hook output and other machine text come wrapped in tags.
    if (text.isEmpty() || text.startsWith(QLatin1Char('<'))) return;
    m_ask = Text::graphemeCut(text, 140);
    m_steps.clear();
}

// The call's own description wins over every tool-specific wording; the tool's name is the last
// resort.
QString StatusReader::describe(const QString& name, const QJsonObject& input)
{
    const QString description = input.value(QLatin1String("description")).toString();
    if (!description.isEmpty()) return description;
    if (name == QLatin1String("Bash")) {
        const QJsonValue command = input.value(QLatin1String("command"));
        if (!command.isString()) return QStringLiteral("Run a command");
        return QStringLiteral("Run ") + Text::graphemeCut(command.toString(), 60);
    }
    if (name == QLatin1String("Read")) return QStringLiteral("Read ") + base(input, QStringLiteral("file_path"));
    if (name == QLatin1String("Edit") || name == QLatin1String("MultiEdit"))
        return QStringLiteral("Edit ") + base(input, QStringLiteral("file_path"));
    if (name == QLatin1String("Write")) return QStringLiteral("Write ") + base(input, QStringLiteral("file_path"));
    if (name == QLatin1String("Grep")) return QStringLiteral("Search for ") + first(input, QStringLiteral("pattern"), 40);
    if (name == QLatin1String("Glob")) return QStringLiteral("Find ") + first(input, QStringLiteral("pattern"), 40);
    if (name == QLatin1String("WebFetch")) {
        const QJsonValue url = input.value(QLatin1String("url"));
        return QStringLiteral("Read ") + Text::graphemeCut(url.isString() ? url.toString() : QStringLiteral("a web page"), 50);
    }
    if (name == QLatin1String("WebSearch"))
        return QStringLiteral("Search the web: ") + first(input, QStringLiteral("query"), 40);
    QString tool = name;
    if (name.startsWith(QLatin1String("mcp__"))) {
        const QStringList pieces = name.split(QStringLiteral("__"), Qt::SkipEmptyParts);
        // Only the last piece is kept: "mcp__files__read_file" gives "read_file", then "Read
        // File".
        if (!pieces.isEmpty()) tool = pieces.last();
    }
    return capitalised(tool.replace(QLatin1Char('_'), QLatin1Char(' ')));
}
