#include "history/HistoryTurn.h"

#include "base/Json.h"
#include "base/Text.h"

#include <QHashFunctions>

namespace {

template <typename T>
T needInTurn(Json::Reader& reader, const QString& key, std::optional<T> value)
{
    if (!value) reader.fail(key + QStringLiteral(": missing"));
    return value.value_or(T{});
}

}  // namespace

std::optional<HistoryTurn> HistoryTurn::decode(const QJsonObject& object)
{
    Json::Reader r(object);
    HistoryTurn t;
    t.at = r.text(QStringLiteral("at"));
    t.prompt = needInTurn(r, QStringLiteral("prompt"), r.text(QStringLiteral("prompt")));
    t.answer = needInTurn(r, QStringLiteral("answer"), r.text(QStringLiteral("answer")));
    t.images = needInTurn(r, QStringLiteral("images"), r.textList(QStringLiteral("images")));
    t.tools = needInTurn(r, QStringLiteral("tools"), r.integer(QStringLiteral("tools")));
    t.out = needInTurn(r, QStringLiteral("out"), r.integer(QStringLiteral("out")));
    t.in = needInTurn(r, QStringLiteral("in"), r.integer(QStringLiteral("in")));
    t.also = r.textList(QStringLiteral("also"));
    t.working = r.boolean(QStringLiteral("working"));
    t.uuid = r.text(QStringLiteral("uuid"));
    t.byClaude = r.boolean(QStringLiteral("byClaude"));
    if (!r.ok()) return std::nullopt;
    return t;
}

std::optional<QList<HistoryTurn>> HistoryTurn::decodeList(const QJsonArray& array)
{
    QList<HistoryTurn> out;
    out.reserve(array.size());
    for (const QJsonValue& v : array) {
        if (!v.isObject()) return std::nullopt;
        auto t = decode(v.toObject());
        if (!t) return std::nullopt;
        out.append(std::move(*t));
    }
    return out;
}

std::optional<QList<HistoryTurn>> HistoryTurn::decodeList(const QByteArray& json)
{
    const auto array = Json::parseArray(json);
    if (!array) return std::nullopt;
    return decodeList(*array);
}

QString promptKey(const QString& prompt)
{
    // Short prompts need no grapheme walk: 40 code units are at most 40 characters.
    return prompt.size() <= 40 ? prompt : Text::graphemeCut(prompt, 40);
}

QString HistoryTurn::id() const
{
    return at.value_or(QString()) + promptKey(prompt);
}

QString HistoryTurn::shownAnswer() const
{
    if (!answer.isEmpty()) return answer;
    if (working.value_or(false))
        return QStringLiteral("_Claude is still working on this (") + QString::number(tools) +
               QStringLiteral(" tool calls so far). Open the session again for the answer._");
    if (prompt.startsWith(QLatin1String("[Request interrupted"))) return QStringLiteral("_Stopped._");
    return QStringLiteral("_No written answer: this turn only used tools._");
}

size_t qHash(const HistoryTurn& t, size_t seed)
{
    return qHashMulti(seed, t.at.value_or(QString()), t.prompt, t.answer, t.images.join(QChar(0)), t.tools, t.out, t.in,
                      t.uuid.value_or(QString()));
}
