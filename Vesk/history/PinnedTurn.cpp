#include "history/PinnedTurn.h"

#include "base/Json.h"
#include "history/HistoryTurn.h"

#include <QHashFunctions>

std::optional<PinnedTurn> PinnedTurn::decode(const QJsonObject& object)
{
    Json::Reader r(object);
    PinnedTurn p;
    const auto session = r.requiredText(QStringLiteral("session"));
    const auto title = r.requiredText(QStringLiteral("sessionTitle"));
    p.at = r.text(QStringLiteral("at"));
    const auto prompt = r.requiredText(QStringLiteral("prompt"));
    const auto answer = r.requiredText(QStringLiteral("answer"));
    if (!r.ok()) return std::nullopt;
    p.session = *session;
    p.sessionTitle = *title;
    p.prompt = *prompt;
    p.answer = *answer;
    return p;
}

QJsonObject PinnedTurn::encode() const
{
    QJsonObject o{{QStringLiteral("session"), session},
                  {QStringLiteral("sessionTitle"), sessionTitle},
                  {QStringLiteral("prompt"), prompt},
                  {QStringLiteral("answer"), answer}};
    if (at) o.insert(QStringLiteral("at"), *at);
    return o;
}

QString PinnedTurn::id() const
{
    return session + QLatin1Char('|') + at.value_or(QString()) + promptKey(prompt);
}

size_t qHash(const PinnedTurn& p, size_t seed)
{
    return qHashMulti(seed, p.session, p.sessionTitle, p.at.value_or(QString()), p.prompt, p.answer);
}
