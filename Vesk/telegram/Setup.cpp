// Taking a bot on with its token, and the operations that end or reset the owner's link.
#include "telegram/Bridge.h"

#include "app/Feature.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "base/Http.h"
#include "base/Json.h"
#include "base/Log.h"
#include "platform/Trash.h"


namespace Telegram {

// Proves the token with getMe before anything is stored: a bad address, reply or user name returns
// none and leaves the link as it was. Once the token is saved the bot's name is returned, even if
// the bridge closes during the later steps.
QCoro::Task<std::optional<QString>> Bridge::setUp(QString token)
{
    const QPointer<Bridge> self(this);
    const QUrl url(BotApi::apiBase() + QStringLiteral("bot") + token + QStringLiteral("/getMe"));
    if (!url.isValid()) co_return std::nullopt;
    auto asking = Http::post(m_api.network(), QNetworkRequest(url), QByteArray(), Http::Limits{60000, 8 * 1024 * 1024, nullptr, BotApi::requestMs, m_schedule});
    const std::optional<QByteArray> body = co_await asking;
    // The bridge can be deleted or start closing while the request is out, so `self` is tested
    // before a member is touched; the same test follows each later co_await.
    if (!self || self->m_api.closing() || !body) co_return std::nullopt;
    const std::optional<QJsonObject> reply = Json::parseObject(*body);
    // Accepted only with a JSON boolean true under "ok": the string "true" or the number 1 counts
    // as a refusal.
    if (!reply || reply->value("ok") != QJsonValue(true) || !reply->value("result").isObject()) co_return std::nullopt;
    const QJsonValue username = reply->value("result").toObject().value("username");
    if (!username.isString()) co_return std::nullopt;
    const QString bot = username.toString();

    if (m_poller) stop();
    // Read what is stored first, so a bridge that never started compares and keeps the real values.
    load();
    // The same token entered again keeps the owner, the chat and the conversation; with another
    // token they would belong to the former bot.
    if (m_link.token != token) {
        m_link.ownerID.reset();
        m_link.ownerName.reset();
        m_link.chatID.reset();
        m_link.sessionID.reset();
        m_link.groupID.reset();
        m_link.topics.clear();
    }
    m_link.token = token;
    m_link.save();
    m_botName = bot;
    Q_EMIT changed();

    const QString name = Mirel::name();
    const QList<std::pair<QString, QJsonObject>> profile{
        {QStringLiteral("setMyName"), QJsonObject{{"name", name}}},
        {QStringLiteral("setMyShortDescription"),
         QJsonObject{{"short_description", "Your own Claude, on your computer. Only its owner can talk to it."}}},
        {QStringLiteral("setMyDescription"),
         QJsonObject{{"description", name + " is your own Claude Code, running on your computer with your own subscription. "
                                            "Type or send a voice note; your computer answers. Only the first person to "
                                            "write is answered."}}},
    };
    // One call at a time, with the replies unread: a profile text that Telegram refuses doesn't
    // stop the set-up.
    for (const auto& [method, params] : profile) {
        auto calling = m_api.call(method, params);
        co_await calling;
        if (!self || self->m_api.closing()) co_return bot;
    }
    Features::set(Feature::telegram, true);
    if (m_switches.enabled) start();
    else setEnabled(true);
    if (m_link.chatID) {
        auto greeting = m_api.send(Messages::hello());
        co_await greeting;
        if (!self || self->m_api.closing()) co_return bot;
    }
    Log::line(QStringLiteral("telegram: set up @%1 as %2").arg(bot, name));
    co_return bot;
}

// Keeps the token, the group and the topics, so the bot itself stays set up. The cleared fields
// are saved before newConversation(), which calls load() itself.
void Bridge::forgetOwner()
{
    load();
    m_link.ownerID.reset();
    m_link.ownerName.reset();
    m_link.chatID.reset();
    m_link.sessionID.reset();
    m_link.save();
    newConversation();
    setStatus(m_switches.enabled ? QStringLiteral("Waiting for the first message") : QStringLiteral("Off"));
    Q_EMIT changed();
}

// Turns resumes m_link.sessionID when it starts a session, so with the id gone the next message
// begins a new conversation.
void Bridge::newConversation()
{
    m_turns.closeSession();
    load();
    m_link.sessionID.reset();
    m_link.save();
}

// Clears the link in memory and moves its file to the Trash, without a save() here that would
// write it again. The status is set after setEnabled(false), so this text is the one left showing.
void Bridge::disconnect()
{
    if (m_poller) stop();
    m_link.token.reset();
    m_link.ownerID.reset();
    m_link.ownerName.reset();
    m_link.chatID.reset();
    m_link.sessionID.reset();
    m_link.businessID.reset();
    m_botName.reset();
    Trash::shared().moveToTrash(file());
    setEnabled(false);
    setStatus(QStringLiteral("Not set up yet"));
    Log::line(QStringLiteral("telegram: bot disconnected (its settings are in the Trash)"));
    Q_EMIT changed();
}

void Bridge::renamed()
{
    if (!m_link.token) return;
    m_api.call(QStringLiteral("setMyName"), QJsonObject{{"name", Mirel::name()}});
}

// A turn that is running keeps its tools; the next session resumes the same conversation with the new ones.
void Bridge::toolsChanged()
{
    // The stored session id stays, unlike in newConversation(), and is what the next session
    // resumes.
    if (!m_turns.current()) m_turns.closeSession();
}

}  // namespace Telegram
