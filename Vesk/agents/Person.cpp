/*
 * Turns a person record into JSON and back, and works out what its stored values mean on screen:
 * the colour behind a name and whether the person is away now. Reading goes from bytes to an
 * object to a checked record, and one bad field refuses the whole. Writing starts from the record
 * and then merges in keys that this program does not know, both from the file and from the record
 * itself. The list of known keys steers both directions, and the colour list and the tint share
 * one lookup from name to colour.
 */
#include "agents/Person.h"

#include "base/Json.h"
#include "base/Time.h"

#include <QHashFunctions>

namespace {

const QString kSources = QStringLiteral("sources");

// Sources go through the mission's own coder, so a person's sources and a
// mission's never read or write differently.
std::optional<Mission::Sources> personSources(const QJsonObject& object, QString* why)
{
    // The object is wrapped as the `sources` of a made-up mission so that Mission::decode can
    // judge it. Its complaint comes back through `why`, and only the sources are taken from the
    // result.
    QJsonObject holder;
    holder.insert(QStringLiteral("title"), QString());
    holder.insert(kSources, object);
    const auto mission = Mission::decode(holder, why);
    if (!mission) return std::nullopt;
    return mission->sources;
}

// The same wrapping in the other direction: the file's sources go in as the `sources` of a mission
// on disk, so Mission::toJson can take them into account as it would for a real mission.
QJsonValue writtenSources(const Mission::Sources& sources, const QJsonObject& onDisk)
{
    Mission holder;
    holder.sources = sources;
    QJsonObject disk;
    disk.insert(kSources, onDisk);
    return holder.toJson(disk).value(kSources);
}

QJsonArray jsonTexts(const QStringList& list)
{
    QJsonArray out;
    for (const QString& s : list) out.append(s);
    return out;
}

// A name without a branch here gives an invalid QColor, so a name added to the list in colors()
// needs its branch here too.
QColor swatchColor(const QString& name, Palette::Tone tone)
{
    using Palette::System;
    const bool dark = tone == Palette::Tone::dark;
    if (name == QLatin1String("blue")) return Palette::system(System::blue, tone);
    if (name == QLatin1String("teal")) return Palette::system(System::teal, tone);
    if (name == QLatin1String("green")) return Palette::system(System::green, tone);
    if (name == QLatin1String("yellow")) return Palette::system(System::yellow, tone);
    if (name == QLatin1String("orange")) return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    if (name == QLatin1String("red")) return Palette::system(System::red, tone);
    if (name == QLatin1String("pink")) return Palette::system(System::pink, tone);
    if (name == QLatin1String("purple")) return Palette::system(System::purple, tone);
    if (name == QLatin1String("indigo")) return Palette::system(System::indigo, tone);
    if (name == QLatin1String("gray")) return dark ? QColor(152, 152, 157) : QColor(142, 142, 147);
    return {};
}

}  // namespace

// decode() puts every key that is not listed here into `unknown`, so a new field's key must be
// added, or its value would be held twice: in the field and in `unknown`.
const QStringList& Person::knownKeys()
{
    static const QStringList keys{
        QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("role"), QStringLiteral("about"),
        QStringLiteral("instructions"), kSources, QStringLiteral("model"), QStringLiteral("effort"),
        QStringLiteral("created"), QStringLiteral("voice"), QStringLiteral("toolsOff"), QStringLiteral("color"),
        QStringLiteral("sayAs"), QStringLiteral("vacation")};
    return keys;
}

// The leading-dot rule also turns away "." and "..", which would lead to a folder instead of a
// record. A dot further in, as in "a.b", passes.
bool Person::usableID(const QString& id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QChar(0))
        && !id.startsWith(QLatin1Char('.'));
}

QList<Person::Swatch> Person::colors(Palette::Tone tone)
{
    QList<Swatch> out;
    for (const char* name : {"blue", "teal", "green", "yellow", "orange", "red", "pink", "purple", "indigo", "gray"})
        out.append({QString::fromLatin1(name), swatchColor(QString::fromLatin1(name), tone)});
    return out;
}

// Names are compared exactly, so "Blue" matches no swatch and gets the member colour.
QColor Person::tint(Palette::Tone tone) const
{
    if (color)
        for (const Swatch& s : colors(tone))
            if (s.name == *color) return s.color;
    return Palette::member(tone);
}

// A date that can't be parsed counts as not away. The end itself is already over: with an end of
// 09:00:00, the person is back at 09:00:00 sharp.
std::optional<MissionState::Away> Person::away() const
{
    if (!vacation) return std::nullopt;
    if (vacation->isEmpty()) return MissionState::Away{};
    const auto end = Time::parseIsoLocal(*vacation);
    if (!end || *end <= Time::now()) return std::nullopt;
    return MissionState::Away{*end};
}

std::optional<Person> Person::decode(const QByteArray& bytes, QString* why)
{
    const auto object = Json::parseObject(bytes);
    if (!object) {
        if (why) *why = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return decode(*object, why);
}

// The fields are all read before r.ok() is asked. The empty strings from value_or only keep the
// reading going; a record is answered only when the reader has no failure.
std::optional<Person> Person::decode(const QJsonObject& object, QString* why)
{
    Json::Reader r(object);
    Person p;
    p.id = r.requiredText(QStringLiteral("id")).value_or(QString());
    p.name = r.requiredText(QStringLiteral("name")).value_or(QString());
    p.role = r.requiredText(QStringLiteral("role")).value_or(QString());
    p.about = r.requiredText(QStringLiteral("about")).value_or(QString());
    p.instructions = r.requiredText(QStringLiteral("instructions")).value_or(QString());
    if (const auto sources = r.object(kSources)) {
        QString problem;
        if (const auto decoded = personSources(*sources, &problem)) p.sources = *decoded;
        else r.fail(problem);
    } else {
        // r.object() and r.number() answer an optional, so the absence of `sources` or `created`
        // is turned into a failure by hand.
        r.fail(QStringLiteral("sources: missing"));
    }
    p.model = r.text(QStringLiteral("model"));
    p.effort = r.text(QStringLiteral("effort"));
    if (const auto created = r.number(QStringLiteral("created"))) p.created = *created;
    else r.fail(QStringLiteral("created: missing"));
    p.voice = r.text(QStringLiteral("voice"));
    p.toolsOff = r.textList(QStringLiteral("toolsOff"));
    p.color = r.text(QStringLiteral("color"));
    p.sayAs = r.text(QStringLiteral("sayAs"));
    p.vacation = r.text(QStringLiteral("vacation"));
    if (!r.ok()) {
        if (why) *why = r.error();
        return std::nullopt;
    }
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!knownKeys().contains(it.key())) p.unknown.insert(it.key(), it.value());
    return p;
}

// An optional field is written only when it is set, which keeps nulls out of the file. The test is
// for presence, not content: an empty `vacation` is still written, because it means away with no
// end.
QJsonObject Person::toJson(const QJsonObject& onDisk) const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("role"), role);
    o.insert(QStringLiteral("about"), about);
    o.insert(QStringLiteral("instructions"), instructions);
    // When the file has no sources yet, toObject() gives an empty object, so a first save takes
    // the same path.
    o.insert(kSources, writtenSources(sources, onDisk.value(kSources).toObject()));
    if (model) o.insert(QStringLiteral("model"), *model);
    if (effort) o.insert(QStringLiteral("effort"), *effort);
    o.insert(QStringLiteral("created"), created);
    if (voice) o.insert(QStringLiteral("voice"), *voice);
    if (toolsOff) o.insert(QStringLiteral("toolsOff"), jsonTexts(*toolsOff));
    if (color) o.insert(QStringLiteral("color"), *color);
    if (sayAs) o.insert(QStringLiteral("sayAs"), *sayAs);
    if (vacation) o.insert(QStringLiteral("vacation"), *vacation);
    // The record's own unknown keys after those of the file, never over a known one.
    return Json::keepUnknown(unknown, Json::keepUnknown(onDisk, o, knownKeys()), knownKeys());
}

QByteArray Person::encode(const QJsonObject& onDisk) const
{
    return Json::write(toJson(onDisk));
}

// Takes in the fields that operator== compares, so equal people hash alike. Each optional adds a
// true or false for its presence, which keeps an absent `vacation` apart from an empty one.
size_t qHash(const Person& p, size_t seed)
{
    seed = qHashMulti(seed, p.id, p.name, p.role, p.about, p.instructions, p.sources, p.created, p.unknown);
    for (const auto* field : {&p.model, &p.effort, &p.voice, &p.color, &p.sayAs, &p.vacation})
        seed = *field ? qHashMulti(seed, true, **field) : qHash(false, seed);
    return p.toolsOff ? qHashMulti(seed, true, *p.toolsOff) : qHash(false, seed);
}
