/*
 * Decides what becomes of each incoming message. The sender is checked against the owner first,
 * and the chat type next: a group yields only slash commands for Group, while a private chat
 * yields commands, typed text, sound or a photo, tried in that order. What is meant for the
 * conversation ends as an Incoming in Turns, with sound turned into words and a photo into a local
 * path beforehand. Every await may outlive this object or the caller's scope, so gone() is asked
 * before the work goes on.
 */
#include "telegram/Messages.h"

#include "app/Mirel.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "telegram/BotApi.h"
#include "telegram/Commands.h"
#include "telegram/Group.h"
#include "telegram/Link.h"
#include "telegram/Media.h"
#include "telegram/Turns.h"

#include <QJsonArray>

namespace Telegram {

namespace {

// Gives none for a missing object or an id that isn't a whole number, so callers needn't test the
// shape themselves.
std::optional<qint64> idOf(const QJsonValue& object)
{
    if (!object.isObject()) return std::nullopt;
    const QJsonValue id = object.toObject().value("id");
    return id.isDouble() ? Json::wholeNumberOf(id) : std::nullopt;
}

std::optional<QString> fileIdOf(const QJsonValue& media)
{
    const QJsonValue id = media.toObject().value("file_id");
    if (!media.isObject() || !id.isString()) return std::nullopt;
    return id.toString();
}

}  // namespace

QCoro::Task<> Messages::handle(QJsonObject message, QPointer<QObject> scope)
{
    // A null scope can mean that none was given or that it has since been destroyed. Noting it at
    // the start tells the two apart; without this, a call with no scope would count as gone at
    // once.
    const bool scoped = !scope.isNull();
    const QPointer<Messages> self(this);
    const auto gone = [&] { return !self || self->m_api.closing() || (scoped && !scope); };
    const std::optional<qint64> sender = idOf(message.value("from"));
    const std::optional<qint64> chatId = idOf(message.value("chat"));
    if (!sender || !chatId) co_return;
    const QJsonObject from = message.value("from").toObject();
    const QJsonObject chat = message.value("chat").toObject();

    // The owner is set and saved before the first await, so a message from someone else that
    // arrives during the greeting already finds an owner. The first message isn't used up by this:
    // after the greeting it is handled below like any other.
    if (!m_link.ownerID) {
        m_link.ownerID = sender;
        // Prefers the username with "@", then the first name, then the bare number, so ownerName
        // has a value from here on.
        if (from.value("username").isString()) m_link.ownerName = u'@' + from.value("username").toString();
        else if (from.value("first_name").isString()) m_link.ownerName = from.value("first_name").toString();
        else m_link.ownerName = QString::number(*sender);
        m_link.chatID = chatId;
        m_link.save();
        m_ownerSet();
        Log::line(QStringLiteral("telegram: owner set to ") + *m_link.ownerName);
        auto greeting = m_api.send(hello(), std::nullopt, std::nullopt, std::nullopt, scope);
        co_await greeting;
        if (gone()) co_return;
    }
    if (*sender != *m_link.ownerID) {
        Log::line(QStringLiteral("telegram: ignored a message from ") + QString::number(*sender));
        co_return;
    }
    const auto reply = [&](const QString& text) { return m_api.send(text, std::nullopt, std::nullopt, std::nullopt, scope); };
    // Returns before chatID is updated below, so a command sent in a group doesn't move the
    // private chat there. Group text without a slash gets no answer.
    if (chat.value("type") != QJsonValue(QStringLiteral("private"))) {
        const QString text = message.value("text").toString();
        if (!text.startsWith(u'/')) co_return;
        auto commanding = m_group.command(text, chat);
        co_await commanding;
        co_return;
    }
    m_link.chatID = chatId;
    if (message.value("text").isString()) {
        const QString text = message.value("text").toString();
        if (text.startsWith(u'/')) {
            auto commanding = m_commands.command(text);
            // False means that the text was no command after all, and it goes on as a typed turn,
            // slash included.
            const bool taken = co_await commanding;
            if (gone() || taken) co_return;
        }
        m_turns.queueTurn(Incoming{text, false, QStringLiteral("en"), QStringLiteral("Telegram · typed"), std::nullopt});
        co_return;
    }
    std::optional<QString> media;
    // The first kind present decides. If it has no usable file id, media stays empty and the
    // message falls through to the photo test and the closing reply.
    for (const char* kind : {"voice", "audio", "video_note", "video"}) {
        if (message.contains(QLatin1String(kind))) {
            media = fileIdOf(message.value(QLatin1String(kind)));
            break;
        }
    }
    const auto typing = [&] {
        return m_api.call(QStringLiteral("sendChatAction"), QJsonObject{{"chat_id", *chatId}, {"action", "typing"}}, false, scope);
    };
    if (media) {
        // Sent before the slow part, so the owner sees a sign of life while the sound is fetched
        // and recognized.
        auto showing = typing();
        co_await showing;
        if (gone()) co_return;
        auto hearing = m_media.transcribe(*media);
        const std::optional<QString> transcript = co_await hearing;
        if (gone()) co_return;
        if (!transcript) {
            auto answering = reply(QStringLiteral("I couldn't make out the sound in that."));
            co_await answering;
            co_return;
        }
        m_turns.queueTurn(Incoming{*transcript, true, QStringLiteral("en"), QStringLiteral("Telegram · Apple"), std::nullopt});
        co_return;
    }
    const QJsonArray photo = message.value("photo").toArray();
    // Telegram lists the sizes of a photo from small to large, so the last one is the largest. Its
    // file id is checked here, which makes the dereference below valid.
    if (message.value("photo").isArray() && !photo.isEmpty() && fileIdOf(photo.last())) {
        auto showing = typing();
        co_await showing;
        if (gone()) co_return;
        auto fetching = m_media.download(*fileIdOf(photo.last()), QStringLiteral("jpg"));
        const std::optional<QString> path = co_await fetching;
        if (gone()) co_return;
        if (!path) {
            auto answering = reply(QStringLiteral("I couldn't download that photo."));
            co_await answering;
            co_return;
        }
        QString question = Text::trimBlanks(message.value("caption").toString());
        // A turn needs words to answer, so a missing or blank caption gets this question instead.
        if (question.isEmpty()) question = QStringLiteral("What's in this photo?");
        m_turns.queueTurn(Incoming{question, false, QStringLiteral("en"), QStringLiteral("Telegram · photo"), path});
        co_return;
    }
    // Reached by whatever matched nothing above, such as a sticker or a document, so the owner
    // isn't left without an answer.
    auto answering = reply(QStringLiteral("I take text, photos, voice notes and video notes here. Other files, not yet."));
    co_await answering;
}

QString Messages::hello()
{
    return QStringLiteral("Hi, I'm ") + Mirel::name()
           + QStringLiteral(", your own Claude, running on your computer. Only you can talk to me here. "
                            "Ask me anything: type, or send a voice note. I can also keep an eye on things for you and "
                            "message you here when there's news, and a short brief when your goals report. I draft; I "
                            "never send, post or buy anything for you. /help shows the rest.");
}

}  // namespace Telegram
