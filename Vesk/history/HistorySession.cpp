/*
 * Turns the engine's JSON into session records and derives a folder name, a date and a hash from
 * them. Both decoders open a JsonFast reader and pass each object to session(), which passes the
 * nested token counts on to tokens(). A failure at any depth comes back up as nullopt, so a caller
 * gets complete records or nothing. After the value both decoders ask whether the reader is
 * finished, so trailing text fails as well.
 */
#include "history/HistorySession.h"

#include "base/JsonFast.h"
#include "app/HistoryDate.h"

#include <QHashFunctions>
#include <algorithm>

namespace {

using J = JsonFast;
using Value = JsonFast::Value;

std::optional<HistorySession::Tokens> tokens(Value& v)
{
    HistorySession::Tokens t;
    // Each flag holds the outcome of reading its key, and a key that never comes leaves it false.
    // With only "in" and "out" present, the two cache flags stay false and the result is nullopt
    // rather than counts of zero.
    bool seen[4] = {};
    const bool read = J::members(v, [&](std::string_view key, Value& m) {
        if (key == "in") return seen[0] = J::required(m, t.in, J::wholeNumber);
        if (key == "out") return seen[1] = J::required(m, t.out, J::wholeNumber);
        if (key == "cache_write") return seen[2] = J::required(m, t.cacheWrite, J::wholeNumber);
        if (key == "cache_read") return seen[3] = J::required(m, t.cacheRead, J::wholeNumber);
        return J::skip(m);
    });
    if (!read || !std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; })) return std::nullopt;
    return t;
}

// Required keys each own a slot in the flag array; a further one needs a new index and a larger
// array, or its absence goes unnoticed. Optional keys have no slot: when absent, their field stays
// nullopt, which is distinct from false or empty.
std::optional<HistorySession> session(Value& v)
{
    HistorySession s;
    bool seen[9] = {};
    const bool read = J::members(v, [&](std::string_view key, Value& m) {
        if (key == "id") return seen[0] = J::required(m, s.id, J::text);
        if (key == "path") return seen[1] = J::required(m, s.path, J::text);
        if (key == "project") return seen[2] = J::required(m, s.project, J::text);
        if (key == "title") return seen[3] = J::required(m, s.title, J::text);
        if (key == "first") return seen[4] = J::required(m, s.first, J::text);
        if (key == "prompts") return seen[5] = J::required(m, s.prompts, J::wholeNumber);
        if (key == "images") return seen[6] = J::required(m, s.images, J::wholeNumber);
        if (key == "requests") return seen[7] = J::required(m, s.requests, J::wholeNumber);
        // The nested object is read by tokens(), so one missing count there fails the whole
        // session.
        if (key == "tokens") return seen[8] = J::required(m, s.tokens, tokens);
        if (key == "start") return J::optional(m, s.start, J::text);
        if (key == "end") return J::optional(m, s.end, J::text);
        if (key == "headless") return J::optional(m, s.headless, J::truth);
        if (key == "archived") return J::optional(m, s.archived, J::truth);
        if (key == "inApp") return J::optional(m, s.inApp, J::truth);
        if (key == "appTitle") return J::optional(m, s.appTitle, J::text);
        if (key == "parts") return J::optional(m, s.parts, J::textList);
        if (key == "account") return J::optional(m, s.account, J::text);
        if (key == "here") return J::optional(m, s.here, J::truth);
        if (key == "fork") return J::optional(m, s.fork, J::truth);
        if (key == "byClaude") return J::optional(m, s.byClaude, J::truth);
        // Unknown keys are skipped, not refused, so the engine can print more than is read here.
        return J::skip(m);
    });
    if (!read || !std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; })) return std::nullopt;
    return s;
}

}  // namespace

std::optional<HistorySession> HistorySession::decode(const QByteArray& json)
{
    JsonFast reader(json);
    auto root = reader.value();
    if (!root) return std::nullopt;
    auto s = session(*root);
    if (!s || !reader.finished()) return std::nullopt;
    return s;
}

std::optional<QList<HistorySession>> HistorySession::decodeList(const QByteArray& json)
{
    JsonFast reader(json);
    auto root = reader.value();
    if (!root) return std::nullopt;
    QList<HistorySession> out;
    const bool read = J::items(*root, [&out](Value& v) {
        auto s = session(v);
        // The record is moved out, but has_value() below still holds: moving the content leaves
        // the optional engaged. A false return fails the list, and the records gathered so far are
        // dropped.
        if (s) out.append(std::move(*s));
        return s.has_value();
    });
    if (!read || !reader.finished()) return std::nullopt;
    return out;
}

QString HistorySession::folder() const
{
    static const QString worktrees = QStringLiteral("/.claude/worktrees/");
    // The cut falls before the marker: "/home/u/app/.claude/worktrees/fix" becomes "/home/u/app",
    // which gives "app".
    const qsizetype cut = project.indexOf(worktrees);
    const QString base = cut < 0 ? project : project.left(cut);
    // The last path component, as a file URL names it: trailing slashes do not count.
    QStringList pieces = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // With no pieces left, a path of slashes only reads as "/" and an empty one as an empty name.
    return pieces.isEmpty() ? (base.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString()) : pieces.last();
}

std::optional<QDateTime> HistorySession::date() const
{
    if (!end) return std::nullopt;
    return HistoryDate::read(*end);
}

size_t qHash(const HistorySession& s, size_t seed)
{
    // Fields left out, such as start and archived, only cost collisions, since equality still
    // compares them. The null character between parts keeps "ab", "c" apart from "a", "bc".
    return qHashMulti(seed, s.id, s.path, s.project, s.title, s.first, s.prompts, s.images, s.requests, s.tokens.in,
                      s.tokens.out, s.tokens.cacheWrite, s.tokens.cacheRead, s.end.value_or(QString()),
                      s.appTitle.value_or(QString()), s.parts.value_or(QStringList()).join(QChar(0)));
}
