/*
 * Turns mission records from JSON into typed values and back, and hashes them. Decoding uses a
 * reader per nested object: a bad field fails its own reader, and the error is passed up with its
 * place in front until the top-level decode refuses the whole record. Keys the types do not model
 * are set aside in `unknown` at their own level. Encoding also takes the object now on disk, so
 * that unknown keys from both survive a rewrite. A new field has to be added to the key list, the
 * decoder, the encoder and the hash together.
 */
#include "agents/Mission.h"

#include "base/Files.h"
#include "base/Json.h"

#include <QHashFunctions>

namespace {

// Collects what a rewrite would otherwise lose: with the keys of Sources, {"hn": "a", "x": 1}
// leaves {"x": 1}.
QJsonObject unknownOf(const QJsonObject& object, const QStringList& known)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key())) out.insert(it.key(), it.value());
    return out;
}

// The record's own unknown keys after those of the file on disk, never over a known one.
QJsonObject withUnknown(const QJsonObject& encoded, const QJsonObject& onDisk, const QJsonObject& kept,
                        const QStringList& known)
{
    // The inner call comes first: it adds the file's unknown keys to the fresh object, and the
    // record's own are then applied to that result.
    return Json::keepUnknown(kept, Json::keepUnknown(onDisk, encoded, known), known);
}

QJsonArray textArray(const QStringList& list)
{
    QJsonArray out;
    for (const QString& s : list) out.append(s);
    return out;
}

// Reads with a reader of its own so that the error can carry its place. A bad source list in the
// third satellite fails here as "sources." plus the reader's error, and decodeSatellite then puts
// "satellites[2]." in front of that.
std::optional<Mission::Sources> decodeSources(const QJsonObject& object, Json::Reader& outer, const QString& where)
{
    Json::Reader r(object);
    Mission::Sources s;
    // `reddit` and `web` fall back to empty lists, so a missing one is written back as []. `track`
    // stays optional, which keeps a missing list apart from an empty one.
    s.reddit = r.textList(QStringLiteral("reddit")).value_or(QStringList());
    s.hn = r.text(QStringLiteral("hn"));
    s.web = r.textList(QStringLiteral("web")).value_or(QStringList());
    s.mine = r.boolean(QStringLiteral("mine"));
    s.track = r.textList(QStringLiteral("track"));
    if (!r.ok()) {
        outer.fail(where + QLatin1Char('.') + r.error());
        return std::nullopt;
    }
    s.unknown = unknownOf(object, Mission::Sources::knownKeys());
    return s;
}

// Absent or null: the empty sources; a wrong type fails the outer reader.
Mission::Sources sourcesAt(Json::Reader& r, const QString& key, const QString& where)
{
    const auto object = r.object(key);
    if (!object) return {};
    // The empty sources after a failure never reach a finished record: `r` has failed by then, and
    // the caller checks it before it returns anything.
    return decodeSources(*object, r, where).value_or(Mission::Sources());
}

QJsonObject encodeSources(const Mission::Sources& s, const QJsonObject& onDisk)
{
    QJsonObject o;
    o.insert(QStringLiteral("reddit"), textArray(s.reddit));
    if (s.hn) o.insert(QStringLiteral("hn"), *s.hn);
    o.insert(QStringLiteral("web"), textArray(s.web));
    if (s.mine) o.insert(QStringLiteral("mine"), *s.mine);
    if (s.track) o.insert(QStringLiteral("track"), textArray(*s.track));
    return withUnknown(o, onDisk, s.unknown, Mission::Sources::knownKeys());
}

// `index` counts from 0 and serves only to name the member in an error.
std::optional<Mission::Satellite> decodeSatellite(const QJsonValue& value, Json::Reader& outer, int index)
{
    const QString where = QStringLiteral("satellites[%1]").arg(index);
    if (!value.isObject()) {
        outer.fail(where + QStringLiteral(": not an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    Json::Reader r(object);
    Mission::Satellite s;
    // toJson assumes the same "agent" for a nameless member on disk when it matches members, so
    // the two defaults must stay equal.
    s.name = r.text(QStringLiteral("name")).value_or(QStringLiteral("agent"));
    s.sources = sourcesAt(r, QStringLiteral("sources"), QStringLiteral("sources"));
    s.model = r.text(QStringLiteral("model"));
    s.effort = r.text(QStringLiteral("effort"));
    s.person = r.text(QStringLiteral("person"));
    if (!r.ok()) {
        outer.fail(where + QLatin1Char('.') + r.error());
        return std::nullopt;
    }
    s.unknown = unknownOf(object, Mission::Satellite::knownKeys());
    return s;
}

QJsonObject encodeSatellite(const Mission::Satellite& s, const QJsonObject& onDisk)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), s.name);
    // The nested object on disk goes along, so unknown keys inside "sources" stay at that level.
    // When it is missing, toObject gives an empty object and nothing is carried over.
    o.insert(QStringLiteral("sources"), encodeSources(s.sources, onDisk.value(QStringLiteral("sources")).toObject()));
    if (s.model) o.insert(QStringLiteral("model"), *s.model);
    if (s.effort) o.insert(QStringLiteral("effort"), *s.effort);
    if (s.person) o.insert(QStringLiteral("person"), *s.person);
    return withUnknown(o, onDisk, s.unknown, Mission::Satellite::knownKeys());
}

std::optional<Mission::Schedule> decodeSchedule(const QJsonObject& object, Json::Reader& outer)
{
    Json::Reader r(object);
    Mission::Schedule s;
    s.everyHours = r.integer(QStringLiteral("everyHours"));
    s.dailyAt = r.text(QStringLiteral("dailyAt"));
    s.everyMinutes = r.integer(QStringLiteral("everyMinutes"));
    // An empty array still sets `weekdays`, to an empty list; only an absent one leaves it unset.
    // encodeSchedule keeps that difference.
    if (const auto days = r.array(QStringLiteral("weekdays"))) {
        QList<qint64> list;
        for (const QJsonValue& v : *days) {
            const auto day = Json::wholeNumberOf(v);
            if (!day) {
                r.fail(QStringLiteral("weekdays: not a list of whole numbers"));
                // Leaves only this loop. The part of the list read so far is still assigned below,
                // but the failed reader makes the function return nothing.
                break;
            }
            list << *day;
        }
        s.weekdays = list;
    }
    s.startAt = r.number(QStringLiteral("startAt"));
    s.endAt = r.number(QStringLiteral("endAt"));
    s.onceAt = r.number(QStringLiteral("onceAt"));
    s.everyDays = r.integer(QStringLiteral("everyDays"));
    if (!r.ok()) {
        // A weekday such as "x" ends up as "schedule.weekdays: not a list of whole numbers".
        outer.fail(QStringLiteral("schedule.") + r.error());
        return std::nullopt;
    }
    s.unknown = unknownOf(object, Mission::Schedule::knownKeys());
    return s;
}

// Only fields that are set are written. Since withUnknown brings back unknown keys alone, a field
// cleared in memory also disappears from the file instead of returning from the old object.
QJsonObject encodeSchedule(const Mission::Schedule& s, const QJsonObject& onDisk)
{
    QJsonObject o;
    if (s.everyHours) o.insert(QStringLiteral("everyHours"), *s.everyHours);
    if (s.dailyAt) o.insert(QStringLiteral("dailyAt"), *s.dailyAt);
    if (s.everyMinutes) o.insert(QStringLiteral("everyMinutes"), *s.everyMinutes);
    if (s.weekdays) {
        QJsonArray days;
        for (qint64 d : *s.weekdays) days.append(d);
        o.insert(QStringLiteral("weekdays"), days);
    }
    if (s.startAt) o.insert(QStringLiteral("startAt"), *s.startAt);
    if (s.endAt) o.insert(QStringLiteral("endAt"), *s.endAt);
    if (s.onceAt) o.insert(QStringLiteral("onceAt"), *s.onceAt);
    if (s.everyDays) o.insert(QStringLiteral("everyDays"), *s.everyDays);
    return withUnknown(o, onDisk, s.unknown, Mission::Schedule::knownKeys());
}

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    // The flag is mixed in before the value, so a field set to an empty text or to false does not
    // hash like an unset one.
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

size_t hashInts(const QList<qint64>& list, size_t seed)
{
    // The order counts: 1, 3 and 3, 1 are different lists and normally give different hashes.
    return qHashRange(list.begin(), list.end(), seed);
}

}  // namespace

// Must name every key that decodeSources reads and encodeSources writes. A key left out would also
// land in `unknown`, and a field cleared later would come back from there or from the file.
const QStringList& Mission::Sources::knownKeys()
{
    static const QStringList keys{QStringLiteral("reddit"), QStringLiteral("hn"), QStringLiteral("web"),
                                  QStringLiteral("mine"), QStringLiteral("track")};
    return keys;
}

const QStringList& Mission::Satellite::knownKeys()
{
    static const QStringList keys{QStringLiteral("name"), QStringLiteral("sources"), QStringLiteral("model"),
                                  QStringLiteral("effort"), QStringLiteral("person")};
    return keys;
}

const QStringList& Mission::Schedule::knownKeys()
{
    static const QStringList keys{QStringLiteral("everyHours"), QStringLiteral("dailyAt"),
                                  QStringLiteral("everyMinutes"), QStringLiteral("weekdays"),
                                  QStringLiteral("startAt"), QStringLiteral("endAt"),
                                  QStringLiteral("onceAt"), QStringLiteral("everyDays")};
    return keys;
}

const QStringList& Mission::Watch::knownKeys()
{
    static const QStringList keys{QStringLiteral("until")};
    return keys;
}

// Covers the top level only; the nested objects are sorted by the lists of their own types.
const QStringList& Mission::knownKeys()
{
    static const QStringList keys{
        QStringLiteral("title"), QStringLiteral("brief"), QStringLiteral("icon"), QStringLiteral("kind"),
        QStringLiteral("lead"), QStringLiteral("sources"), QStringLiteral("satellites"),
        QStringLiteral("schedule"), QStringLiteral("watch"), QStringLiteral("model"),
        QStringLiteral("effort"), QStringLiteral("tags"), QStringLiteral("role"), QStringLiteral("circle"),
        QStringLiteral("objective"), QStringLiteral("plugins")};
    return keys;
}

// The comparison is exact, so an unset, empty or unfamiliar kind, and also "Watch" with a capital,
// gives "Routine".
QString Mission::kindLabel() const
{
    const QString k = kind.value_or(QString());
    if (k == QLatin1String("watch")) return QStringLiteral("Watch");
    if (k == QLatin1String("heartbeat")) return QStringLiteral("Heartbeat");
    if (k == QLatin1String("task")) return QStringLiteral("Task");
    return QStringLiteral("Routine");
}

// `why` may be null and is written only on failure, so a caller should not read it after a
// success.
std::optional<Mission> Mission::decode(const QByteArray& bytes, QString* why)
{
    const auto object = Json::parseObject(bytes);
    if (!object) {
        if (why) *why = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return decode(*object, why);
}

std::optional<Mission> Mission::decode(const QJsonObject& object, QString* why)
{
    Json::Reader r(object);
    Mission m;
    // A missing title fails the reader, yet reading goes on with an empty one; the check at the
    // end throws the record away.
    m.title = r.requiredText(QStringLiteral("title")).value_or(QString());
    m.brief = r.text(QStringLiteral("brief")).value_or(QString());
    m.icon = r.text(QStringLiteral("icon"));
    m.kind = r.text(QStringLiteral("kind"));
    m.lead = r.text(QStringLiteral("lead"));
    m.sources = sourcesAt(r, QStringLiteral("sources"), QStringLiteral("sources"));
    if (const auto list = r.array(QStringLiteral("satellites"))) {
        QList<Satellite> satellites;
        // Stops once the reader has failed, so members after the first bad one are not decoded.
        // After an earlier failure, such as a missing title, none are.
        for (qsizetype i = 0; i < list->size() && r.ok(); ++i)
            if (auto s = decodeSatellite(list->at(i), r, int(i))) satellites << *s;
        m.satellites = satellites;
    }
    if (const auto schedule = r.object(QStringLiteral("schedule")))
        m.schedule = decodeSchedule(*schedule, r);
    if (const auto watch = r.object(QStringLiteral("watch"))) {
        Json::Reader w(*watch);
        Watch value;
        // A watch without "until" is accepted with an empty text, and toJson then writes that
        // empty text out.
        value.until = w.text(QStringLiteral("until")).value_or(QString());
        value.unknown = unknownOf(*watch, Watch::knownKeys());
        if (w.ok()) m.watch = value;
        else r.fail(QStringLiteral("watch.") + w.error());
    }
    m.model = r.text(QStringLiteral("model"));
    m.effort = r.text(QStringLiteral("effort"));
    m.tags = r.textList(QStringLiteral("tags"));
    m.role = r.text(QStringLiteral("role"));
    m.circle = r.text(QStringLiteral("circle"));
    m.objective = r.text(QStringLiteral("objective"));
    m.plugins = r.textList(QStringLiteral("plugins"));
    // The single point where errors of this object and of those nested in it are judged. Nothing
    // half read gets past it.
    if (!r.ok()) {
        if (why) *why = r.error();
        return std::nullopt;
    }
    m.unknown = unknownOf(object, knownKeys());
    return m;
}

// An unreadable file and a malformed record both answer nothing, without a reason; decode the
// bytes directly when the reason is needed.
std::optional<Mission> Mission::read(const QString& path)
{
    const auto bytes = Files::read(path);
    if (!bytes) return std::nullopt;
    return decode(*bytes);
}

// `onDisk` should be the object the file holds now, or an empty one for a new file. Known keys
// come from this record, so the old object adds only keys this program does not know.
QJsonObject Mission::toJson(const QJsonObject& onDisk) const
{
    QJsonObject o;
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("brief"), brief);
    if (icon) o.insert(QStringLiteral("icon"), *icon);
    if (kind) o.insert(QStringLiteral("kind"), *kind);
    if (lead) o.insert(QStringLiteral("lead"), *lead);
    o.insert(QStringLiteral("sources"), encodeSources(sources, onDisk.value(QStringLiteral("sources")).toObject()));
    if (satellites) {
        // A member keeps the unknown keys of the member of the same place in the file.
        const QJsonArray before = onDisk.value(QStringLiteral("satellites")).toArray();
        QJsonArray list;
        for (qsizetype i = 0; i < satellites->size(); ++i) {
            const Satellite& s = satellites->at(i);
            QJsonObject old = i < before.size() ? before.at(i).toObject() : QJsonObject();
            // The place alone is not enough. If the file lists A, B and A was removed, B now
            // stands at place 0 across from A; the names differ, so B does not inherit A's unknown
            // keys and keeps just its own.
            if (old.value(QStringLiteral("name")).toString(QStringLiteral("agent")) != s.name) old = {};
            list.append(encodeSatellite(s, old));
        }
        o.insert(QStringLiteral("satellites"), list);
    }
    if (schedule) o.insert(QStringLiteral("schedule"), encodeSchedule(*schedule, onDisk.value(QStringLiteral("schedule")).toObject()));
    if (watch) {
        QJsonObject w;
        w.insert(QStringLiteral("until"), watch->until);
        o.insert(QStringLiteral("watch"), withUnknown(w, onDisk.value(QStringLiteral("watch")).toObject(),
                                                     watch->unknown, Watch::knownKeys()));
    }
    if (model) o.insert(QStringLiteral("model"), *model);
    if (effort) o.insert(QStringLiteral("effort"), *effort);
    if (tags) o.insert(QStringLiteral("tags"), textArray(*tags));
    if (role) o.insert(QStringLiteral("role"), *role);
    if (circle) o.insert(QStringLiteral("circle"), *circle);
    if (objective) o.insert(QStringLiteral("objective"), *objective);
    if (plugins) o.insert(QStringLiteral("plugins"), textArray(*plugins));
    return withUnknown(o, onDisk, unknown, knownKeys());
}

QByteArray Mission::encode(const QJsonObject& onDisk) const
{
    return Json::write(toJson(onDisk));
}

// Each result is the seed of the next step, so the same text in a different field normally changes
// the hash. Unknown keys take part as well: records that differ only there normally hash
// differently.
size_t qHash(const Mission::Sources& s, size_t seed)
{
    seed = qHashMulti(seed, s.reddit, s.web, s.unknown);
    seed = hashOptional(s.hn, seed);
    seed = hashOptional(s.mine, seed);
    return hashOptional(s.track, seed);
}

size_t qHash(const Mission::Satellite& s, size_t seed)
{
    seed = qHashMulti(seed, s.name, s.sources, s.unknown);
    seed = hashOptional(s.model, seed);
    seed = hashOptional(s.effort, seed);
    return hashOptional(s.person, seed);
}

size_t qHash(const Mission::Schedule& s, size_t seed)
{
    seed = hashOptional(s.everyHours, seed);
    seed = hashOptional(s.dailyAt, seed);
    seed = hashOptional(s.everyMinutes, seed);
    // The list gets the same set or unset flag as hashOptional gives, mixed in by hand because the
    // list goes through hashInts.
    seed = s.weekdays ? hashInts(*s.weekdays, qHash(true, seed)) : qHash(false, seed);
    seed = hashOptional(s.startAt, seed);
    seed = hashOptional(s.endAt, seed);
    seed = hashOptional(s.onceAt, seed);
    seed = hashOptional(s.everyDays, seed);
    return qHash(s.unknown, seed);
}

size_t qHash(const Mission::Watch& w, size_t seed)
{
    return qHashMulti(seed, w.until, w.unknown);
}

size_t qHash(const Mission& m, size_t seed)
{
    seed = qHashMulti(seed, m.title, m.brief, m.sources, m.unknown);
    // The loop takes pointers of one type, so an optional of another type needs a line of its own,
    // as the ones below have.
    for (const auto* field : {&m.icon, &m.kind, &m.lead, &m.model, &m.effort, &m.role, &m.circle, &m.objective})
        seed = hashOptional(*field, seed);
    // Hashing `true` first keeps an empty list of satellites apart from none at all, as an empty
    // range adds no members to tell them apart.
    seed = m.satellites ? qHashRange(m.satellites->begin(), m.satellites->end(), qHash(true, seed)) : qHash(false, seed);
    seed = hashOptional(m.schedule, seed);
    seed = hashOptional(m.watch, seed);
    seed = hashOptional(m.tags, seed);
    return hashOptional(m.plugins, seed);
}
