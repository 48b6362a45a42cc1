// What reaches the bot: the owner rule, and each message turned into a queued turn or a short reply.
#include "telegram/Bridge.h"

#include "base/Files.h"
#include "base/Http.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Time.h"
#include "platform/Defaults.h"
#include "telegram/Telegram.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <QFile>
#include <QFileInfo>

namespace Telegram {

namespace {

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

// 1 January 2001 00:00:00 UTC, in seconds since the Unix epoch.
constexpr qint64 referenceEpoch = 978307200;

}  // namespace

QCoro::Task<> Bridge::handle(QJsonObject message, QPointer<QObject> scope)
{
    const bool scoped = !scope.isNull();
    const QPointer<Bridge> self(this);
    const auto gone = [&] { return !self || self->m_closing || (scoped && !scope); };
    const std::optional<qint64> sender = idOf(message.value("from"));
    const std::optional<qint64> chatId = idOf(message.value("chat"));
    if (!sender || !chatId) co_return;
    const QJsonObject from = message.value("from").toObject();
    const QJsonObject chat = message.value("chat").toObject();

    if (!m_ownerID) {
        m_ownerID = sender;
        if (from.value("username").isString()) m_ownerName = u'@' + from.value("username").toString();
        else if (from.value("first_name").isString()) m_ownerName = from.value("first_name").toString();
        else m_ownerName = QString::number(*sender);
        m_chatID = chatId;
        save();
        setStatus(QStringLiteral("On"));
        Q_EMIT changed();
        Log::line(QStringLiteral("telegram: owner set to ") + *m_ownerName);
        auto greeting = send(hello(), std::nullopt, std::nullopt, std::nullopt, scope);
        co_await greeting;
        if (gone()) co_return;
    }
    if (*sender != *m_ownerID) {
        Log::line(QStringLiteral("telegram: ignored a message from ") + QString::number(*sender));
        co_return;
    }
    const auto reply = [&](const QString& text) { return send(text, std::nullopt, std::nullopt, std::nullopt, scope); };
    if (chat.value("type") != QJsonValue(QStringLiteral("private"))) {
        const QString text = message.value("text").toString();
        if (!text.startsWith(u'/')) co_return;
        auto commanding = groupCommand(text, chat);
        co_await commanding;
        co_return;
    }
    m_chatID = chatId;
    if (message.value("text").isString()) {
        const QString text = message.value("text").toString();
        if (text.startsWith(u'/')) {
            auto commanding = command(text);
            const bool taken = co_await commanding;
            if (gone() || taken) co_return;
        }
        queueTurn(Incoming{text, false, QStringLiteral("en"), QStringLiteral("Telegram · typed"), std::nullopt});
        co_return;
    }
    std::optional<QString> media;
    for (const char* kind : {"voice", "audio", "video_note", "video"}) {
        if (message.contains(QLatin1String(kind))) {
            media = fileIdOf(message.value(QLatin1String(kind)));
            break;
        }
    }
    const auto typing = [&] {
        return call(QStringLiteral("sendChatAction"), QJsonObject{{"chat_id", *chatId}, {"action", "typing"}}, false, scope);
    };
    if (media) {
        auto showing = typing();
        co_await showing;
        if (gone()) co_return;
        auto hearing = transcribe(*media);
        const std::optional<QString> transcript = co_await hearing;
        if (gone()) co_return;
        if (!transcript) {
            auto answering = reply(QStringLiteral("I couldn't make out the sound in that."));
            co_await answering;
            co_return;
        }
        queueTurn(Incoming{*transcript, true, QStringLiteral("en"), QStringLiteral("Telegram · Apple"), std::nullopt});
        co_return;
    }
    const QJsonArray photo = message.value("photo").toArray();
    if (message.value("photo").isArray() && !photo.isEmpty() && fileIdOf(photo.last())) {
        auto showing = typing();
        co_await showing;
        if (gone()) co_return;
        auto fetching = download(*fileIdOf(photo.last()), QStringLiteral("jpg"));
        const std::optional<QString> path = co_await fetching;
        if (gone()) co_return;
        if (!path) {
            auto answering = reply(QStringLiteral("I couldn't download that photo."));
            co_await answering;
            co_return;
        }
        QString question = Text::trimBlanks(message.value("caption").toString());
        if (question.isEmpty()) question = QStringLiteral("What's in this photo?");
        queueTurn(Incoming{question, false, QStringLiteral("en"), QStringLiteral("Telegram · photo"), path});
        co_return;
    }
    auto answering = reply(QStringLiteral("I take text, photos, voice notes and video notes here. Other files, not yet."));
    co_await answering;
}

void Bridge::queueTurn(const Incoming& turn)
{
    m_queue.append(turn);
    saveOwed();
    next();
}

QCoro::Task<bool> Bridge::command(QString text)
{
    Q_UNUSED(text);
    co_return false;
}

QCoro::Task<> Bridge::groupCommand(QString text, QJsonObject chat)
{
    Q_UNUSED(text);
    Q_UNUSED(chat);
    co_return;
}

QCoro::Task<std::optional<QString>> Bridge::transcribe(QString fileID)
{
    Q_UNUSED(fileID);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Bridge::download(QString fileID, QString ext)
{
    auto fetching = fetchFile(fileID, ext);
    co_return co_await fetching;
}

QString Bridge::localExtension(const QString& remotePath)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString name = remotePath.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    return plain.match(ext).hasMatch() ? ext : QStringLiteral("bin");
}

QCoro::Task<std::optional<QString>> Bridge::fetchFile(QString fileID, QString ext, QPointer<QObject> scope)
{
    const bool scoped = !scope.isNull();
    if (!m_token || m_closing) co_return std::nullopt;
    const QPointer<Bridge> self(this);
    auto asking = call(QStringLiteral("getFile"), QJsonObject{{"file_id", fileID}}, false, scope);
    const std::optional<QJsonObject> result = co_await asking;
    if (!self || m_closing || (scoped && !scope) || !result || !m_token) co_return std::nullopt;
    const QString remote = result->value("file_path").toString();
    if (remote.isEmpty()) co_return std::nullopt;
    const QUrl url(apiBase() + QStringLiteral("file/bot") + *m_token + u'/' + remote);
    if (!url.isValid()) co_return std::nullopt;
    // Nothing of Telegram's path reaches ours but a plain extension.
    const QString path = QDir::temp().filePath(QStringLiteral("vesk-tg-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                               u'.' + (ext.isEmpty() ? localExtension(remote) : ext));
    auto fetching = Http::download(network(), QNetworkRequest(url), path, Http::Limits{120000, maxFileBytes}, {}, scope);
    const Http::Saved saved = co_await fetching;
    // An error page or an empty body is never taken for the user's file.
    if (!self || m_closing || (scoped && !scope) || !saved.ok || saved.bytes == 0) {
        QFile::remove(path);
        co_return std::nullopt;
    }
    co_return path;
}

// Turns are answered by the conversation machinery, which is not here yet: they stay queued.
void Bridge::next() {}

QSet<QString> Bridge::waitingRuns() const
{
    QSet<QString> ids;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it) ids.insert(it.key());
    return ids;
}

void Bridge::saveOwed()
{
    if (m_restoring) return;
    QJsonArray pending;
    if (m_current) pending.append(m_current->toJson());
    for (const Incoming& turn : m_queue) pending.append(turn.toJson());
    QJsonObject waiting, pullWatch, pullSince;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it) waiting.insert(it.key(), it.value());
    for (auto it = m_pullWatch.cbegin(); it != m_pullWatch.cend(); ++it) pullWatch.insert(it.key(), it.value());
    for (auto it = m_pullSince.cbegin(); it != m_pullSince.cend(); ++it)
        pullSince.insert(it.key(), double(it.value().toMSecsSinceEpoch()) / 1000.0 - double(referenceEpoch));
    if (pending.isEmpty() && waiting.isEmpty() && pullWatch.isEmpty()) {
        QFile::remove(owedFile());
        return;
    }
    const QJsonObject owed{{"pending", pending}, {"waiting", waiting}, {"pullWatch", pullWatch},
                           {"pullSince", pullSince}, {"sentFirst", m_current.has_value()}};
    QDir().mkpath(QFileInfo(owedFile()).absolutePath());
    Files::writeAtomic(owedFile(), Json::compact(owed), Files::Private);
}

}  // namespace Telegram

namespace Telegram {

void Bridge::countTurn()
{
    const QString today = Time::now().toUTC().date().toString(Qt::ISODate);
    Defaults& defaults = Defaults::shared();
    if (defaults.get(dayKey) != today) {
        defaults.set(dayKey, today);
        defaults.set(turnsKey, 0);
    }
    const qint64 n = defaults.get(turnsKey);
    defaults.set(turnsKey, n + 1);
    if (n != 149) return;
    send(QStringLiteral("Heads up: that's 150 messages today. Claude plans are for ordinary, personal use, so nonstop "
                        "volume can hit your limits or the plan's terms. For heavy, automated use, an API key is the right tool."));
    Log::line(QStringLiteral("telegram: busy day (150 turns)"));
}

}  // namespace Telegram
