/*
 * Turns the engine's JSON into ChecklistItem values, and hashes them. Each decode reads its fields
 * through one Json::Reader, which gathers failures, and looks at ok() once at the end, so a
 * half-read card is never returned. A bad note fails its card, and a bad card fails the whole
 * list. The hashes take in the same fields that the defaulted == compares.
 */
#include "board/ChecklistItem.h"

#include "base/Json.h"

#include <QHashFunctions>

namespace {

template <typename T>
T need(Json::Reader& reader, const QString& key, std::optional<T> value)
{
    if (!value) reader.fail(key + QStringLiteral(": missing"));
    return value.value_or(T{});
}

template <typename T>
size_t hashOptional(size_t seed, const std::optional<T>& value)
{
    // Absent and present-but-empty are different cards, so they hash apart too.
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

}  // namespace

// The position in this list is also the sort rank in ChecklistModel::ordered(), so moving an entry
// reorders the board.
const QStringList& ChecklistItem::order()
{
    static const QStringList lists{QStringLiteral("now"), QStringLiteral("detours"), QStringLiteral("backlog"),
                                   QStringLiteral("done"), QStringLiteral("dropped")};
    return lists;
}

std::optional<ChecklistItem::Note> ChecklistItem::Note::decode(const QJsonObject& object)
{
    Json::Reader r(object);
    Note n;
    n.at = need(r, QStringLiteral("at"), r.text(QStringLiteral("at")));
    n.by = need(r, QStringLiteral("by"), r.text(QStringLiteral("by")));
    n.text = need(r, QStringLiteral("text"), r.text(QStringLiteral("text")));
    if (!r.ok()) return std::nullopt;
    return n;
}

std::optional<ChecklistItem> ChecklistItem::decode(const QJsonObject& object)
{
    Json::Reader r(object);
    ChecklistItem c;
    c.id = need(r, QStringLiteral("id"), r.integer(QStringLiteral("id")));
    c.text = need(r, QStringLiteral("text"), r.text(QStringLiteral("text")));
    // Read without need(): an absent description stays none and does not fail the card.
    c.about = r.text(QStringLiteral("about"));
    c.repo = r.text(QStringLiteral("repo"));
    c.list = need(r, QStringLiteral("list"), r.text(QStringLiteral("list")));
    c.added = need(r, QStringLiteral("added"), r.text(QStringLiteral("added")));
    c.by = need(r, QStringLiteral("by"), r.text(QStringLiteral("by")));
    const QJsonArray notes = need(r, QStringLiteral("notes"), r.array(QStringLiteral("notes")));
    // Without a "notes" array this loop sees an empty one, and the failure noted by need() still
    // rejects the card below.
    for (const QJsonValue& v : notes) {
        const auto note = v.isObject() ? Note::decode(v.toObject()) : std::nullopt;
        if (!note) {
            r.fail(QStringLiteral("notes: a note does not read"));
            break;
        }
        c.notes.append(*note);
    }
    c.estimate = r.integer(QStringLiteral("estimate"));
    c.proof = r.text(QStringLiteral("proof"));
    c.why = r.text(QStringLiteral("why"));
    c.quote = r.text(QStringLiteral("quote"));
    c.accepted = r.text(QStringLiteral("accepted"));
    c.started = r.text(QStringLiteral("started"));
    c.finished = r.text(QStringLiteral("finished"));
    c.words = need(r, QStringLiteral("words"), r.textList(QStringLiteral("words")));
    if (!r.ok()) return std::nullopt;
    return c;
}

// An empty array gives an empty list, which differs from none: none means that an element did not
// decode.
std::optional<QList<ChecklistItem>> ChecklistItem::decodeList(const QJsonArray& array)
{
    QList<ChecklistItem> out;
    out.reserve(array.size());
    for (const QJsonValue& v : array) {
        auto item = v.isObject() ? decode(v.toObject()) : std::nullopt;
        if (!item) return std::nullopt;
        out.append(std::move(*item));
    }
    return out;
}

size_t qHash(const ChecklistItem::Note& n, size_t seed)
{
    return qHashMulti(seed, n.at, n.by, n.text);
}

// Each step's result seeds the next, so a value counts together with its place: the same text as
// `proof` or as `why` is mixed in at a different point. Equal cards must hash equal, so put in
// only what == compares.
size_t qHash(const ChecklistItem& c, size_t seed)
{
    size_t h = qHashMulti(seed, c.id, c.text);
    h = hashOptional(h, c.about);
    h = hashOptional(h, c.repo);
    h = qHashMulti(h, c.list, c.added, c.by);
    h = qHashRange(c.notes.begin(), c.notes.end(), h);
    h = hashOptional(h, c.estimate);
    for (const auto* field : {&c.proof, &c.why, &c.quote, &c.accepted, &c.started, &c.finished}) h = hashOptional(h, *field);
    return qHashRange(c.words.begin(), c.words.end(), h);
}
