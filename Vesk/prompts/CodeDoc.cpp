/*
 * Turns the engine's JSON into a CodeDoc, strictly: a wrong type anywhere it looks makes the whole
 * result empty. decode() joins small readers, each of which checks one key and returns false on a
 * mismatch, and the first false ends the chain. note() then words the result's date text and key
 * bindings flag for display.
 */
#include "prompts/CodeDoc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A required text: present and a string (null is no text).
bool text(const QJsonObject& o, const char* key, QString& out)
{
    // A missing key reads as undefined and fails the same test as null or a number. An empty
    // string passes. On failure `out` is left as it was.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool boolean(const QJsonObject& o, const char* key, bool& out)
{
    // Nothing is converted: 0, 1 or "true" in quotes is refused.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isBool()) return false;
    out = v.toBool();
    return true;
}

// Each entry an object that `read` accepts; one bad entry spoils the list.
template <class T, class Read>
bool list(const QJsonObject& o, const char* key, QList<T>& out, Read read)
{
    // An empty array is a valid list, a missing one is not. When a later entry fails, `out` still
    // holds the earlier ones, so a caller must discard it on false, as decode() does.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray()) return false;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    for (const QJsonValue& entry : array) {
        if (!entry.isObject()) return false;
        // Made afresh for each entry, so a field the reader leaves alone keeps its default and
        // takes nothing from the entry before.
        T item;
        if (!read(entry.toObject(), item)) return false;
        out << item;
    }
    return true;
}

}  // namespace

std::optional<CodeDoc> CodeDoc::decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    // Empty input, broken JSON and a top level that is an array all end here.
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject o = json.object();
    CodeDoc doc;
    const bool ok = text(o, "fetched", doc.fetched) && boolean(o, "keybindings", doc.keybindings)
        && list(o, "commands", doc.commands, [](const QJsonObject& e, CodeCommand& c) {
               return text(e, "name", c.name) && text(e, "usage", c.usage) && text(e, "kind", c.kind)
                   && text(e, "what", c.what);
           })
        && list(o, "actions", doc.actions, [](const QJsonObject& e, CodeAction& a) {
               if (!(text(e, "group", a.group) && text(e, "action", a.action) && text(e, "keys", a.keys)
                     && text(e, "what", a.what)))
                   return false;
               // Missing or null: not custom; any other kind of value spoils the entry.
               const QJsonValue custom = e.value(QLatin1String("custom"));
               if (custom.isUndefined() || custom.isNull()) return true;
               if (!custom.isBool()) return false;
               a.custom = custom.toBool();
               return true;
           })
        && list(o, "quick", doc.quick, [](const QJsonObject& e, QuickKey& q) {
               return text(e, "keys", q.keys) && text(e, "what", q.what);
           });
    // By now `doc` may be partly filled. Returning nothing keeps that from the caller: if the
    // tenth command lacks "usage", the nine before it are dropped too.
    if (!ok) return std::nullopt;
    return doc;
}

QString CodeDoc::note() const
{
    return QStringLiteral("Built-ins from the Claude Code docs, fetched ") + fetched
        + QStringLiteral(". Yours from ~/.claude/skills and commands.")
        + (keybindings ? QStringLiteral(" Keys include your ~/.claude/keybindings.json.")
                       : QStringLiteral(" You haven't changed any keys (no ~/.claude/keybindings.json)."));
}
