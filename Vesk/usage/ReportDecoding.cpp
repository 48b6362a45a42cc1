/*
 * Reads JSON reports strictly, so that one bad value spoils the whole report. Bytes are first
 * parsed into a single object, which a Fields reader then wraps. Its getters hand back a default
 * or nothing when a value is unfit and lower one shared flag, so a caller can read a run of fields
 * in a row and check ok() once at the end. Nothing in the class raises that flag again.
 */
#include "usage/ReportDecoding.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <limits>

namespace ReportDecoding {

std::optional<QJsonObject> document(const QByteArray& bytes)
{
    // The parser itself refuses anything but white space after the value, so
    // a log line before or after the object, or a second object, fails here.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    // A value that is not a whole qint64 answers the default: with two defaults
    // that differ, only a real integer gives the same answer twice.
    const qint64 a = value.toInteger(0);
    // 2.5 answers 0 and then 1, so it is refused; 7 answers 7 both times. A genuine 0 or 1 passes
    // too, which a single default could not tell from a failure.
    const qint64 b = value.toInteger(1);
    if (a != b) return std::nullopt;
    return a;
}

// The required getters all start here. An absent key lowers the flag and still returns a value,
// which the getter's own kind check then turns into an empty default.
QJsonValue Fields::required(QLatin1StringView key)
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull()) m_ok = false;
    return v;
}

QJsonValue Fields::optional(QLatin1StringView key) const
{
    return m_object.value(key);
}

qint64 Fields::integer(QLatin1StringView key)
{
    // The namespace must be spelled out, because the member of the same name hides the free
    // function.
    const auto v = ReportDecoding::integer(required(key));
    if (!v) m_ok = false;
    return v.value_or(0);
}

double Fields::number(QLatin1StringView key)
{
    const QJsonValue v = required(key);
    if (!v.isDouble()) m_ok = false;
    return v.toDouble();
}

QString Fields::text(QLatin1StringView key)
{
    const QJsonValue v = required(key);
    if (!v.isString()) m_ok = false;
    return v.toString();
}

bool Fields::truth(QLatin1StringView key)
{
    const QJsonValue v = required(key);
    if (!v.isBool()) m_ok = false;
    return v.toBool();
}

QJsonObject Fields::object(QLatin1StringView key)
{
    const QJsonValue v = required(key);
    if (!v.isObject()) m_ok = false;
    return v.toObject();
}

QJsonArray Fields::array(QLatin1StringView key)
{
    const QJsonValue v = required(key);
    if (!v.isArray()) m_ok = false;
    return v.toArray();
}

// Nothing comes back both for an absent key and for a wrong kind such as 3.5; only ok() tells the
// two apart. The other optional getters work alike.
std::optional<qint64> Fields::maybeInteger(QLatin1StringView key)
{
    const QJsonValue v = optional(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    const auto n = ReportDecoding::integer(v);
    if (!n) m_ok = false;
    return n;
}

std::optional<double> Fields::maybeNumber(QLatin1StringView key)
{
    const QJsonValue v = optional(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    // Checked after the null test, so that a null counts as absent rather than as a wrong kind.
    if (!v.isDouble()) {
        m_ok = false;
        return std::nullopt;
    }
    return v.toDouble();
}

std::optional<QString> Fields::maybeText(QLatin1StringView key)
{
    const QJsonValue v = optional(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) {
        m_ok = false;
        return std::nullopt;
    }
    return v.toString();
}

std::optional<QJsonObject> Fields::maybeObject(QLatin1StringView key)
{
    const QJsonValue v = optional(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isObject()) {
        m_ok = false;
        return std::nullopt;
    }
    return v.toObject();
}

std::optional<QJsonArray> Fields::maybeArray(QLatin1StringView key)
{
    const QJsonValue v = optional(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isArray()) {
        m_ok = false;
        return std::nullopt;
    }
    return v.toArray();
}

}  // namespace ReportDecoding
