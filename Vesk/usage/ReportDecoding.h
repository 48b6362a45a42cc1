#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

// The strict, all-or-nothing reading shared by the engine's statistics reports:
// a required key must be there and not null, an optional one may be missing or
// null, and a value of the wrong kind fails the whole report.
namespace ReportDecoding {

// One JSON object, white space around it allowed, nothing else.
std::optional<QJsonObject> document(const QByteArray& bytes);

// A whole number that fits a signed 64-bit integer.
std::optional<qint64> integer(const QJsonValue& value);

class Fields {
public:
    explicit Fields(const QJsonObject& object) : m_object(object) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }

    // Required: absent or null fails.
    qint64 integer(QLatin1StringView key);
    double number(QLatin1StringView key);
    QString text(QLatin1StringView key);
    bool truth(QLatin1StringView key);
    QJsonObject object(QLatin1StringView key);
    QJsonArray array(QLatin1StringView key);

    // Optional: absent or null is nothing; present with the wrong kind fails.
    std::optional<qint64> maybeInteger(QLatin1StringView key);
    std::optional<double> maybeNumber(QLatin1StringView key);
    std::optional<QString> maybeText(QLatin1StringView key);
    std::optional<QJsonObject> maybeObject(QLatin1StringView key);
    std::optional<QJsonArray> maybeArray(QLatin1StringView key);

private:
    QJsonValue required(QLatin1StringView key);
    QJsonValue optional(QLatin1StringView key) const;

    QJsonObject m_object;
    bool m_ok = true;
};

// Every value of a JSON object read by `one`; nothing when any entry fails.
template <typename T, typename F>
std::optional<QMap<QString, T>> map(const QJsonObject& object, F one)
{
    QMap<QString, T> out;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        std::optional<T> value = one(it.value());
        if (!value) return std::nullopt;
        out.insert(it.key(), std::move(*value));
    }
    return out;
}

}  // namespace ReportDecoding
