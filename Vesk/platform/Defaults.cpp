#include "platform/Defaults.h"

#include "platform/AppInfo.h"
#include "platform/XdgFolders.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Owner.h"

#include <QDir>
#include <QFileInfo>

Defaults& Defaults::shared()
{
    return Owner::current().get<Defaults>([] { return new Defaults(pathFor(AppInfo::bundleId())); });
}

std::unique_ptr<Defaults> Defaults::domain(const QString& bundleId)
{
    return std::make_unique<Defaults>(pathFor(bundleId));
}

QString Defaults::folder()
{
    return XdgFolders::config() + QStringLiteral("/vesk");
}

QString Defaults::pathFor(const QString& bundleId)
{
    QString safe = bundleId.isEmpty() ? QStringLiteral("vesk") : bundleId;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder() + QLatin1Char('/') + safe + QStringLiteral(".json");
}

Defaults::Defaults(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    load();
}

QString Defaults::kindName(Kind kind)
{
    switch (kind) {
    case Kind::boolean: return QStringLiteral("bool");
    case Kind::integer: return QStringLiteral("integer");
    case Kind::real: return QStringLiteral("real");
    case Kind::text: return QStringLiteral("text");
    case Kind::list: return QStringLiteral("list");
    case Kind::dictionary: return QStringLiteral("dictionary");
    }
    return {};
}

std::optional<Defaults::Kind> Defaults::kindFrom(const QString& name)
{
    for (Kind k : {Kind::boolean, Kind::integer, Kind::real, Kind::text, Kind::list, Kind::dictionary})
        if (kindName(k) == name) return k;
    return std::nullopt;
}

namespace {
// Whether a stored value is of the kind its entry names.
bool fits(Defaults::Kind kind, const QJsonValue& v)
{
    switch (kind) {
    case Defaults::Kind::boolean: return v.isBool();
    case Defaults::Kind::integer: return Json::wholeNumberOf(v).has_value();
    case Defaults::Kind::real: return v.isDouble();
    case Defaults::Kind::text: return v.isString();
    case Defaults::Kind::list: return v.isArray();
    case Defaults::Kind::dictionary: return v.isObject();
    }
    return false;
}
}  // namespace

void Defaults::load()
{
    QMutexLocker lock(&m_lock);
    m_values.clear();
    m_untyped = {};
    m_loadedOk = true;
    auto bytes = Files::contents(m_path);
    if (bytes.isMissing()) {
        // Kept in ~/.config before $XDG_CONFIG_HOME was followed: copied over once.
        const QString former = XdgFolders::formerConfig() + QStringLiteral("/vesk/") + QFileInfo(m_path).fileName();
        if (QFileInfo(m_path).absolutePath() != QFileInfo(former).absolutePath() && QFileInfo(m_path).absolutePath() == folder()) {
            bytes = Files::contents(former);
            if (bytes.hasValue() && Files::writeAtomic(m_path, *bytes, Files::Private))
                Log::line(QStringLiteral("settings: copied %1 to %2").arg(former, m_path));
        }
        if (bytes.isMissing()) return;
    }
    // An empty file holds no settings; it is rewritten at the first change.
    if (bytes.hasValue() && bytes->trimmed().isEmpty()) return;
    QString why = bytes.reason();
    std::optional<QJsonObject> object;
    if (bytes.hasValue()) {
        object = Json::parseObject(*bytes);
        if (!object) why = QStringLiteral("not a JSON object");
    }
    if (!object) {
        // Never overwrite a settings file we cannot read: it may be a newer format or hand-edited.
        m_loadedOk = false;
        Log::line(QStringLiteral("settings: cannot read %1 (%2); leaving it as it is").arg(m_path, why));
        return;
    }
    for (auto it = object->begin(); it != object->end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const auto kind = entry.size() == 1 ? kindFrom(entry.begin().key()) : std::nullopt;
        if (kind && it.value().isObject() && fits(*kind, entry.begin().value()))
            m_values.insert(it.key(), Value{*kind, entry.begin().value()});
        else
            m_untyped.insert(it.key(), it.value());
    }
}

void Defaults::reload() { load(); }

void Defaults::save()
{
    // Caller holds m_lock.
    if (!m_loadedOk) return;
    QJsonObject out = m_untyped;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        out.insert(it.key(), QJsonObject{{kindName(it.value().kind), it.value().value}});
    QString error;
    if (!Files::writeAtomic(m_path, Json::write(out), Files::Private, &error))
        Log::line(QStringLiteral("settings: cannot write %1: %2").arg(m_path, error));
}

QStringList Defaults::keys() const
{
    QMutexLocker lock(&m_lock);
    QStringList k = m_values.keys();
    k.sort();
    return k;
}

bool Defaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_lock);
    return m_values.contains(key);
}

std::optional<Defaults::Value> Defaults::typedValue(const QString& key) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return std::nullopt;
    return *it;
}

std::optional<Defaults::Value> Defaults::value(const QString& key) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd()) return *it;
    const auto hand = m_untyped.constFind(key);
    if (hand == m_untyped.constEnd()) return std::nullopt;
    return plainKind(hand.value());
}

std::optional<Defaults::Value> Defaults::plainKind(const QJsonValue& v)
{
    // JSON has one kind of number: a whole one is an integer, any other a real.
    if (v.isBool()) return Value{Kind::boolean, v};
    if (Json::wholeNumberOf(v)) return Value{Kind::integer, v};
    if (v.isDouble()) return Value{Kind::real, v};
    if (v.isString()) return Value{Kind::text, v};
    if (v.isArray()) return Value{Kind::list, v};
    const QJsonObject o = v.toObject();
    // An object naming one kind is a typed entry gone wrong, not a dictionary.
    if (v.isObject() && !(o.size() == 1 && kindFrom(o.begin().key()))) return Value{Kind::dictionary, v};
    return std::nullopt;
}

std::optional<QJsonValue> Defaults::plain(const QString& key, Kind kind) const
{
    bool wrongKind = false;
    {
        QMutexLocker lock(&m_lock);
        const auto it = m_untyped.constFind(key);
        if (it == m_untyped.constEnd()) return std::nullopt;
        const QJsonValue v = it.value();
        // An object naming one kind is a typed entry gone wrong, not a dictionary.
        const bool brokenEntry = v.isObject() && v.toObject().size() == 1 && kindFrom(v.toObject().begin().key());
        if (!brokenEntry && fits(kind, v)) return v;
        wrongKind = !m_loggedWrongKind.contains(key);
        m_loggedWrongKind.insert(key);
    }
    if (wrongKind)
        Log::line(QStringLiteral("settings: %1 in %2 is not of kind %3; using the default").arg(key, m_path, kindName(kind)));
    return std::nullopt;
}

std::optional<bool> Defaults::boolean(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::boolean);
        return p ? std::optional<bool>(p->toBool()) : std::nullopt;
    }
    if (v->kind != Kind::boolean) return std::nullopt;
    return v->value.toBool();
}

std::optional<qint64> Defaults::integer(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::integer);
        return p ? Json::wholeNumberOf(*p) : std::nullopt;
    }
    if (v->kind != Kind::integer) return std::nullopt;
    return v->value.toInteger();
}

std::optional<double> Defaults::real(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::real);
        return p ? std::optional<double>(p->toDouble()) : std::nullopt;
    }
    if (v->kind != Kind::real && v->kind != Kind::integer) return std::nullopt;
    return v->value.toDouble();
}

std::optional<QString> Defaults::text(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::text);
        return p ? std::optional<QString>(p->toString()) : std::nullopt;
    }
    if (v->kind != Kind::text) return std::nullopt;
    return v->value.toString();
}

std::optional<QJsonArray> Defaults::list(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::list);
        return p ? std::optional<QJsonArray>(p->toArray()) : std::nullopt;
    }
    if (v->kind != Kind::list) return std::nullopt;
    return v->value.toArray();
}

std::optional<QStringList> Defaults::textList(const QString& key) const
{
    const auto l = list(key);
    if (!l) return std::nullopt;
    return Json::textListOf(*l);
}

std::optional<QJsonObject> Defaults::dictionary(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::dictionary);
        return p ? std::optional<QJsonObject>(p->toObject()) : std::nullopt;
    }
    if (v->kind != Kind::dictionary) return std::nullopt;
    return v->value.toObject();
}

void Defaults::setValue(const QString& key, const Value& value)
{
    {
        QMutexLocker lock(&m_lock);
        const auto it = m_values.constFind(key);
        if (it != m_values.constEnd() && *it == value) return;
        m_values.insert(key, value);
        m_untyped.remove(key);
        save();
    }
    Q_EMIT changed(key);
}

void Defaults::setBool(const QString& key, bool v) { setValue(key, {Kind::boolean, v}); }
void Defaults::setInteger(const QString& key, qint64 v) { setValue(key, {Kind::integer, v}); }
void Defaults::setReal(const QString& key, double v) { setValue(key, {Kind::real, v}); }
void Defaults::setText(const QString& key, const QString& v) { setValue(key, {Kind::text, v}); }
void Defaults::setList(const QString& key, const QJsonArray& v) { setValue(key, {Kind::list, v}); }
void Defaults::setTextList(const QString& key, const QStringList& v) { setList(key, QJsonArray::fromStringList(v)); }
void Defaults::setDictionary(const QString& key, const QJsonObject& v) { setValue(key, {Kind::dictionary, v}); }

void Defaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_lock);
        const bool typed = m_values.remove(key);
        const bool untyped = m_untyped.contains(key);
        m_untyped.remove(key);
        if (!typed && !untyped) return;
        save();
    }
    Q_EMIT changed(key);
}
