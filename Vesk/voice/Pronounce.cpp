/*
 * Reads pronunciation pairs from disk and applies them to text. names() and all() gather the
 * pairs, speech() swaps them in for the voice, and screen() reduces markup to what is shown.
 * Nothing is cached except the compiled markup pattern, so each call sees the files as they are at
 * that moment.
 */
#include "voice/Pronounce.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Text.h"

#include <QDir>
#include <QSet>
#include <algorithm>

namespace {

bool usable(const QString& field)
{
    return !Text::trimBlanks(field).isEmpty();
}

// Replaces whole-word, case-blind matches of each name by its spoken form,
// taken literally: a "$1" or a backslash in it is said as it stands.
QString swap(const QString& text, const QList<SayAs>& pairs)
{
    QString current = text;
    // Each pair works on the result of the ones before it, so their order matters.
    for (const SayAs& pair : pairs) {
        if (!usable(pair.name)) continue;  // an empty pattern would match between every two letters
        // The character on either side may be neither a letter nor a digit: "Ann" matches in
        // "Ann's" but not in "Annex" or "Ann2". Unlike \b, this also works for a name that ends in
        // a sign, such as "C++".
        const QRegularExpression pattern(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(pair.name) +
                                             QStringLiteral("(?![\\p{L}\\p{N}])"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
        if (!pattern.isValid()) continue;
        QString out;
        qsizetype from = 0;
        auto it = pattern.globalMatch(current);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(current).mid(from, m.capturedStart() - from);
            out += pair.say;
            from = m.capturedEnd();
        }
        if (from == 0) continue;  // no match (a match always ends past 0: names are not empty)
        out += QStringView(current).mid(from);
        current = out;
    }
    return current;
}

}  // namespace

namespace Pronounce {

const QRegularExpression& mark()
{
    // Group 1 is the written form, group 2 the spoken one. Only the first bar divides them:
    // {a|b|c} gives "a" and "b|c". Neither half may be empty or hold a brace or line feed.
    static const QRegularExpression re(QStringLiteral("\\{([^{}|\\n]+)\\|([^{}\\n]+)\\}"));
    return re;
}

QString url()
{
    return Flavor::data() + QStringLiteral("/names.json");
}

std::optional<QList<SayAs>> decode(const QByteArray& bytes)
{
    const auto array = Json::parseArray(bytes);
    if (!array) return std::nullopt;
    QList<SayAs> pairs;
    for (const QJsonValue& v : *array) {
        const QJsonObject o = v.toObject();
        // One bad entry rejects the whole list, so a caller never takes part of a damaged file for
        // all of it.
        if (!v.isObject() || !o.value(QStringLiteral("name")).isString() || !o.value(QStringLiteral("say")).isString())
            return std::nullopt;
        pairs.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("say")).toString()});
    }
    return pairs;
}

QByteArray encode(const QList<SayAs>& pairs)
{
    QJsonArray array;
    for (const SayAs& p : pairs) array.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("say"), p.say}});
    return Json::write(array);
}

QList<SayAs> names()
{
    const auto bytes = Files::read(url());
    if (!bytes) return {};
    QList<SayAs> kept;
    // A file that does not parse counts as an empty list here; NamesModel calls decode() itself to
    // tell the two apart.
    for (const SayAs& p : decode(*bytes).value_or(QList<SayAs>()))
        if (usable(p.name) && usable(p.say)) kept.append(p);
    return kept;
}

QList<SayAs> all()
{
    QList<SayAs> list = names();
    const QDir folder(Flavor::data() + QStringLiteral("/people"));
    // Sorted by file name, so people whose names have the same length keep a fixed order in
    // speech().
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const auto object = Json::readObject(folder.filePath(entry));
        if (!object) continue;
        const QJsonValue name = object->value(QStringLiteral("name"));
        const QJsonValue sayAs = object->value(QStringLiteral("sayAs"));
        if (!name.isString() || !sayAs.isString() || !usable(sayAs.toString())) continue;
        list.append({name.toString(), sayAs.toString()});
    }
    return list;
}

QString speech(const QString& text, const QList<SayAs>& extra)
{
    QList<SayAs> pairs = all() + extra;
    // Longer names first, so a two-word name goes before its first word alone;
    // stable, so the user's list wins over people's forms of the same length.
    std::stable_sort(pairs.begin(), pairs.end(), [](const SayAs& a, const SayAs& b) {
        return Text::graphemeCount(a.name) > Text::graphemeCount(b.name);
    });
    QString out;
    qsizetype from = 0;
    auto it = mark().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only the text between marks is swapped; a mark's spoken form goes in untouched. With the
        // pair Ann and Ahn, "{Ann|Anne} and Ann" becomes "Anne and Ahn".
        out += swap(text.mid(from, m.capturedStart() - from), pairs);
        out += m.captured(2);
        from = m.capturedEnd();
    }
    out += swap(text.mid(from), pairs);
    return out;
}

QStringList vocabulary()
{
    QStringList words;
    QSet<QString> seen;
    // The first of equal names keeps its place, so the user's own come before people's. Names that
    // differ only in case both stay.
    for (const SayAs& p : all())
        if (!seen.contains(p.name)) {
            seen.insert(p.name);
            words << p.name;
        }
    return words;
}

QString screen(const QString& text)
{
    // Without both characters no mark can match, so most text skips the pattern.
    if (!text.contains(QLatin1Char('|')) || !text.contains(QLatin1Char('{'))) return text;
    QString out;
    qsizetype from = 0;
    auto it = mark().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += m.captured(1);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

}  // namespace Pronounce
