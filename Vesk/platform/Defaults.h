#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The user's settings: one JSON file per bundle id under ~/.config/vesk/,
// written atomically. Every value keeps its kind (Boolean, integer, real,
// text, list, dictionary), so a reader asking for one kind finds a value of
// another kind absent, as the settings' readers expect.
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
    static QString folder();  // ~/.config/vesk
    static QString pathFor(const QString& bundleId);

    explicit Defaults(const QString& path, QObject* parent = nullptr);

    QString path() const { return m_path; }
    bool loadedOk() const { return m_loadedOk; }  // false: the file exists but is not ours to rewrite
    QStringList keys() const;
    bool contains(const QString& key) const;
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

    // Re-reads the file (for a store shared with another process).
    void reload();

    static void resetSharedForTesting();

Q_SIGNALS:
    void changed(const QString& key);

private:
    void load();
    void save();
    static QString kindName(Kind kind);
    static std::optional<Kind> kindFrom(const QString& name);

    QString m_path;
    mutable QMutex m_lock;
    QHash<QString, Value> m_values;
    bool m_loadedOk = true;
};
