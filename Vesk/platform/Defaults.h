#pragma once
#include "platform/SettingKey.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <type_traits>

// The user's settings: one JSON file per bundle id under ~/.config/vesk/,
// written atomically. Every value keeps its kind (Boolean, integer, real,
// text, list, dictionary), so a reader asking for one kind finds a value of
// another kind absent, as the settings' readers expect. An entry this build
// cannot type (hand-edited, or of a kind a newer build writes) is kept as it is
// and written back unchanged; a plain JSON value there (`"feature.phone": true`,
// as a person writes it by hand) reads as the kind asked for when it is one,
// and is logged once when it is not.
class Defaults : public QObject {
    Q_OBJECT
public:
    enum class Kind { boolean, integer, real, text, list, dictionary };
    struct Value {
        Kind kind = Kind::text;
        QJsonValue value;
        bool operator==(const Value& o) const { return kind == o.kind && value == o.value; }
    };

    // This program's own settings (its bundle id).
    static Defaults& shared();
    // Another bundle id's settings, read afresh from disk.
    static std::unique_ptr<Defaults> domain(const QString& bundleId);
    static QString folder();  // $XDG_CONFIG_HOME/vesk, else ~/.config/vesk
    static QString pathFor(const QString& bundleId);

    explicit Defaults(const QString& path, QObject* parent = nullptr);

    QString path() const { return m_path; }
    bool loadedOk() const { return m_loadedOk; }  // false: the file exists but is not ours to rewrite
    // The keys of typed entries; entries this build cannot type are not among them.
    QStringList keys() const;
    bool contains(const QString& key) const;
    // The entry with its kind; a plain entry written by hand takes the kind its JSON value has.
    std::optional<Value> value(const QString& key) const;

    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> real(const QString& key) const;      // an integer reads as a real too
    std::optional<QString> text(const QString& key) const;
    std::optional<QJsonArray> list(const QString& key) const;
    std::optional<QStringList> textList(const QString& key) const;  // a list of texts only
    std::optional<QJsonObject> dictionary(const QString& key) const;

    void setValue(const QString& key, const Value& value);
    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setReal(const QString& key, double value);
    void setText(const QString& key, const QString& value);
    void setList(const QString& key, const QJsonArray& value);
    void setTextList(const QString& key, const QStringList& value);
    void setDictionary(const QString& key, const QJsonObject& value);
    void remove(const QString& key);

    // Typed access through a declared key: the stored value when it is of the
    // key's kind, else the key's fallback.
    template <typename T>
    T get(const SettingKey<T>& key) const;
    // The stored value when it is of the key's kind, else nothing: for the
    // few readers that tell a stored value from the fallback.
    template <typename T>
    std::optional<T> stored(const SettingKey<T>& key) const;
    template <typename T>
    void set(const SettingKey<T>& key, const std::type_identity_t<T>& value);
    template <typename T>
    void remove(const SettingKey<T>& key) { remove(key.key()); }
    // Calls `onChange(value)` with the key's new typed value each time it
    // changes, until `context` goes. A change of the entry that leaves the typed
    // value as it was (say, false stored where false was the fallback) is no change.
    template <typename T, typename F>
    QMetaObject::Connection watch(const SettingKey<T>& key, const QObject* context, F onChange);

    // Re-reads the file (for a store shared with another process).
    void reload();


Q_SIGNALS:
    // Any entry written or removed: what watch() filters. Areas watch their keys.
    void changed(const QString& key);

private:
    void load();
    void save();
    static QString kindName(Kind kind);
    static std::optional<Kind> kindFrom(const QString& name);
    static std::optional<Value> plainKind(const QJsonValue& v);
    std::optional<Value> typedValue(const QString& key) const;  // typed entries only
    // A hand-written entry read as `kind`; logs once per key a value of another kind.
    std::optional<QJsonValue> plain(const QString& key, Kind kind) const;

    QString m_path;
    mutable QMutex m_lock;
    QHash<QString, Value> m_values;
    QJsonObject m_untyped;  // entries kept exactly as read
    mutable QSet<QString> m_loggedWrongKind;
    bool m_loadedOk = true;
};

template <typename T>
std::optional<T> Defaults::stored(const SettingKey<T>& key) const
{
    const QString& name = key.key();
    if constexpr (std::is_same_v<T, bool>) return boolean(name);
    else if constexpr (std::is_same_v<T, qint64>) return integer(name);
    else if constexpr (std::is_same_v<T, double>) return real(name);
    else if constexpr (std::is_same_v<T, QString>) return text(name);
    else if constexpr (std::is_same_v<T, QStringList>) return textList(name);
    else if constexpr (std::is_same_v<T, QJsonArray>) return list(name);
    else if constexpr (std::is_same_v<T, QJsonObject>) return dictionary(name);
    else static_assert(!sizeof(T), "a setting is a bool, qint64, double, QString, QStringList, QJsonArray or QJsonObject");
}

template <typename T>
T Defaults::get(const SettingKey<T>& key) const
{
    std::optional<T> value = stored(key);
    return value ? *std::move(value) : key.fallback;
}

template <typename T>
void Defaults::set(const SettingKey<T>& key, const std::type_identity_t<T>& value)
{
    const QString& name = key.key();
    if constexpr (std::is_same_v<T, bool>) setBool(name, value);
    else if constexpr (std::is_same_v<T, qint64>) setInteger(name, value);
    else if constexpr (std::is_same_v<T, double>) setReal(name, value);
    else if constexpr (std::is_same_v<T, QString>) setText(name, value);
    else if constexpr (std::is_same_v<T, QStringList>) setTextList(name, value);
    else if constexpr (std::is_same_v<T, QJsonArray>) setList(name, value);
    else if constexpr (std::is_same_v<T, QJsonObject>) setDictionary(name, value);
    else static_assert(!sizeof(T), "a setting is a bool, qint64, double, QString, QStringList, QJsonArray or QJsonObject");
}

template <typename T, typename F>
QMetaObject::Connection Defaults::watch(const SettingKey<T>& key, const QObject* context, F onChange)
{
    auto last = std::make_shared<T>(get(key));
    return connect(this, &Defaults::changed, context, [this, key, last, onChange = std::move(onChange)](const QString& changedKey) {
        if (changedKey != key.key()) return;
        T now = get(key);
        if (now == *last) return;
        *last = now;
        onChange(now);
    });
}
