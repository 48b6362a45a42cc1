// The owner's group: "/here" binds a forum group for the reports, "/private" sends them back.
#include "telegram/Bridge.h"

#include "base/Json.h"
#include "base/Log.h"

namespace Telegram {

QCoro::Task<> Bridge::groupCommand(QString text, QJsonObject chat)
{
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    const QString word = words.isEmpty() ? QString() : words.first().toLower().section(u'@', 0, 0);
    const QJsonValue idValue = chat.value("id");
    const std::optional<qint64> id = idValue.isDouble() ? Json::wholeNumberOf(idValue) : std::nullopt;
    if (!id) co_return;
    const QPointer<Bridge> self(this);
    const auto say = [&](const QString& reply) {
        return m_api.call(QStringLiteral("sendMessage"), QJsonObject{{"chat_id", *id}, {"text", reply}});
    };
    if (word == QLatin1String("/here")) {
        if (chat.value("is_forum") != QJsonValue(true)) {
            auto sending = say(QStringLiteral("Turn on Topics first: group info → Edit → Topics. Then make me an admin "
                                              "with Manage Topics, and send /here again."));
            co_await sending;
            co_return;
        }
        m_link.groupID = id;
        m_link.topics.clear();
        m_link.save();
        Q_EMIT changed();
        auto sending = say(QStringLiteral("Done: each mission's reports now get their own topic here, and briefs go to "
                                          "General. Talk to me in our private chat. /private moves reports back there."));
        co_await sending;
        if (!self) co_return;
        Log::line(QStringLiteral("telegram: reports go to the group now"));
    } else if (word == QLatin1String("/private")) {
        m_link.groupID.reset();
        m_link.topics.clear();
        m_link.save();
        Q_EMIT changed();
        auto sending = say(QStringLiteral("Reports go back to our private chat."));
        co_await sending;
    } else {
        auto sending = say(QStringLiteral("Here I take /here (reports come to this group, a topic per mission) and "
                                          "/private. Talk to me in our private chat."));
        co_await sending;
    }
}

}  // namespace Telegram
