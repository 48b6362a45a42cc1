/*
 * Binds a forum group as the place for reports and posts each mission's report into a topic there.
 * A command changes the group and its topics in the shared Link, saves them, then calls m_changed
 * before it answers. A report with a known topic is sent at once; the first one for a new mission
 * starts createTopic, and the rest wait in m_topicWaiters until that call returns. intoTopic needs
 * a bound group, as it dereferences groupID.
 */
#include "telegram/Group.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "telegram/BotApi.h"
#include "telegram/Link.h"

#include <QPointer>

namespace Telegram {

namespace {

// Counted in graphemes, so a cut never splits an emoji or an accented letter; a label of 200 loses
// its last 72.
constexpr int topicNameCharacters = 128;

}  // namespace

QCoro::Task<> Group::command(QString text, QJsonObject chat)
{
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // Drops a bot name after the command: "/Here@some_bot now" gives "/here". Blank text gives an
    // empty word and so the usage reply.
    const QString word = words.isEmpty() ? QString() : words.first().toLower().section(u'@', 0, 0);
    const QJsonValue idValue = chat.value("id");
    const std::optional<qint64> id = idValue.isDouble() ? Json::wholeNumberOf(idValue) : std::nullopt;
    if (!id) co_return;
    const QPointer<Group> self(this);
    const auto say = [&](const QString& reply) {
        return m_api.call(QStringLiteral("sendMessage"), QJsonObject{{"chat_id", *id}, {"text", reply}});
    };
    if (word == QLatin1String("/here")) {
        // A missing "is_forum" also differs from true, so a plain group is turned down before the
        // binding changes.
        if (chat.value("is_forum") != QJsonValue(true)) {
            auto sending = say(QStringLiteral("Turn on Topics first: group info → Edit → Topics. Then make me an admin "
                                              "with Manage Topics, and send /here again."));
            co_await sending;
            co_return;
        }
        m_link.groupID = id;
        // Thread ids mean something only within their own group, so the old ones go with every new
        // binding; the next report makes its topic afresh.
        m_link.topics.clear();
        m_link.save();
        m_changed();
        auto sending = say(QStringLiteral("Done: each mission's reports now get their own topic here, and briefs go to "
                                          "General. Talk to me in our private chat. /private moves reports back there."));
        co_await sending;
        if (!self) co_return;
        Log::line(QStringLiteral("telegram: reports go to the group now"));
    } else if (word == QLatin1String("/private")) {
        m_link.groupID.reset();
        m_link.topics.clear();
        m_link.save();
        m_changed();
        auto sending = say(QStringLiteral("Reports go back to our private chat."));
        co_await sending;
    } else {
        auto sending = say(QStringLiteral("Here I take /here (reports come to this group, a topic per mission) and "
                                          "/private. Talk to me in our private chat."));
        co_await sending;
    }
}

void Group::intoTopic(const QString& name, const QString& label, const QString& text, const std::optional<QString>& rate)
{
    if (const auto it = m_link.topics.constFind(name); it != m_link.topics.cend()) {
        m_api.send(text, rate, m_link.groupID, *it);
        return;
    }
    // Reports of one mission arriving together wait for the one topic being made.
    QList<TopicPost>& waiting = m_topicWaiters[name];
    // Append first, then count: a size of 1 means no creation is under way for this mission, while
    // a second report finds 2 and only waits.
    waiting.append(TopicPost{text, rate});
    if (waiting.size() == 1) createTopic(name, label, *m_link.groupID);
}


// Takes its arguments by value because intoTopic doesn't await it, and the coroutine outlives the
// references it was called with.
QCoro::Task<> Group::createTopic(QString name, QString label, qint64 group)
{
    const QPointer<Group> self(this);
    const QString topicName = Text::graphemes(label).mid(0, topicNameCharacters).join(QString());
    auto creating = m_api.call(QStringLiteral("createForumTopic"), QJsonObject{{"chat_id", group}, {"name", topicName}});
    const std::optional<QJsonObject> result = co_await creating;
    if (!self || m_api.closing()) co_return;
    const QJsonValue thread = result ? result->value("message_thread_id") : QJsonValue();
    const std::optional<qint64> id = thread.isDouble() ? Json::wholeNumberOf(thread) : std::nullopt;
    if (id) {
        m_link.topics.insert(name, *id);
        m_link.save();
    }
    // Taking the whole list clears the entry, so after a failed creation the next report tries
    // again. Posts keep their order of arrival.
    const QList<TopicPost> posts = m_topicWaiters.take(name);
    for (const TopicPost& post : posts) {
        // Uses the group the topic was made in, as the binding may have changed during the wait.
        // Without an id the post still goes out, naming no group or topic.
        if (id) m_api.send(post.text, post.rate, group, *id);
        else m_api.send(post.text, post.rate);
    }
}
}  // namespace Telegram
