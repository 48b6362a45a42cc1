#include "history/HistorySession.h"

#include "base/Json.h"
#include "app/HistoryDate.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace {

template <typename T>
T need(Json::Reader& reader, const QString& key, std::optional<T> value)
{
    if (!value) reader.fail(key + QStringLiteral(": missing"));
    return value.value_or(T{});
}

std::optional<HistorySession::Tokens> decodeTokens(const QJsonObject& object)
{
    Json::Reader r(object);
    HistorySession::Tokens t;
    t.in = need(r, QStringLiteral("in"), r.integer(QStringLiteral("in")));
    t.out = need(r, QStringLiteral("out"), r.integer(QStringLiteral("out")));
    t.cacheWrite = need(r, QStringLiteral("cache_write"), r.integer(QStringLiteral("cache_write")));
    t.cacheRead = need(r, QStringLiteral("cache_read"), r.integer(QStringLiteral("cache_read")));
    if (!r.ok()) return std::nullopt;
    return t;
}

}  // namespace

std::optional<HistorySession> HistorySession::decode(const QJsonObject& object)
{
    Json::Reader r(object);
    HistorySession s;
    s.id = need(r, QStringLiteral("id"), r.text(QStringLiteral("id")));
    s.path = need(r, QStringLiteral("path"), r.text(QStringLiteral("path")));
    s.project = need(r, QStringLiteral("project"), r.text(QStringLiteral("project")));
    s.title = need(r, QStringLiteral("title"), r.text(QStringLiteral("title")));
    s.first = need(r, QStringLiteral("first"), r.text(QStringLiteral("first")));
    s.prompts = need(r, QStringLiteral("prompts"), r.integer(QStringLiteral("prompts")));
    s.images = need(r, QStringLiteral("images"), r.integer(QStringLiteral("images")));
    s.requests = need(r, QStringLiteral("requests"), r.integer(QStringLiteral("requests")));
    const QJsonObject tokens = need(r, QStringLiteral("tokens"), r.object(QStringLiteral("tokens")));
    s.start = r.text(QStringLiteral("start"));
    s.end = r.text(QStringLiteral("end"));
    s.headless = r.boolean(QStringLiteral("headless"));
    s.archived = r.boolean(QStringLiteral("archived"));
    s.inApp = r.boolean(QStringLiteral("inApp"));
    s.appTitle = r.text(QStringLiteral("appTitle"));
    s.parts = r.textList(QStringLiteral("parts"));
    s.account = r.text(QStringLiteral("account"));
    s.here = r.boolean(QStringLiteral("here"));
    s.fork = r.boolean(QStringLiteral("fork"));
    s.byClaude = r.boolean(QStringLiteral("byClaude"));
    if (!r.ok()) return std::nullopt;
    const auto t = decodeTokens(tokens);
    if (!t) return std::nullopt;
    s.tokens = *t;
    return s;
}

std::optional<QList<HistorySession>> HistorySession::decodeList(const QByteArray& json)
{
    const auto array = Json::parseArray(json);
    if (!array) return std::nullopt;
    QList<HistorySession> out;
    out.reserve(array->size());
    for (const QJsonValue& v : *array) {
        if (!v.isObject()) return std::nullopt;
        auto s = decode(v.toObject());
        if (!s) return std::nullopt;
        out.append(std::move(*s));
    }
    return out;
}

QString HistorySession::folder() const
{
    static const QString worktrees = QStringLiteral("/.claude/worktrees/");
    const qsizetype cut = project.indexOf(worktrees);
    const QString base = cut < 0 ? project : project.left(cut);
    // The last path component, as a file URL names it: trailing slashes do not count.
    QStringList pieces = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? (base.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString()) : pieces.last();
}

std::optional<QDateTime> HistorySession::date() const
{
    if (!end) return std::nullopt;
    return HistoryDate::read(*end);
}

size_t qHash(const HistorySession& s, size_t seed)
{
    return qHashMulti(seed, s.id, s.path, s.project, s.title, s.first, s.prompts, s.images, s.requests, s.tokens.in,
                      s.tokens.out, s.tokens.cacheWrite, s.tokens.cacheRead, s.end.value_or(QString()),
                      s.appTitle.value_or(QString()), s.parts.value_or(QStringList()).join(QChar(0)));
}
