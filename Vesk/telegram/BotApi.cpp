/*
 * Carries requests to the Bot API and brings files back. JSON calls and the chunks of send() go
 * through call() to post(), which builds the URL from the link's current token and unpacks the
 * reply; fetchFile() asks for a path that way, then downloads it. These flows are coroutines that
 * can resume after the object, or the caller's scope, is gone, so each wait is followed by checks
 * of both before members are used again.
 */
#include "telegram/BotApi.h"

#include "base/Http.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "telegram/Link.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace Telegram {

namespace {

constexpr int chunkCharacters = 4000;
constexpr int chunkUnits = 4096;  // what sendMessage takes, counted in UTF-16
constexpr qint64 replyBytes = 8 * 1024 * 1024;

}  // namespace

QString BotApi::apiBase()
{
    QString base = qEnvironmentVariable("VESK_TELEGRAM_API");
    if (base.isEmpty()) return QStringLiteral("https://api.telegram.org/");
    // The callers append "bot" or "file/bot" straight to the base, so it has to end in a slash.
    if (!base.endsWith(u'/')) base += u'/';
    return base;
}

QNetworkAccessManager* BotApi::network()
{
    if (!m_http) m_http = new QNetworkAccessManager(this);
    return m_http;
}

void BotApi::abortCalls()
{
    if (!m_http) return;
    // Unparented first, so that destroying this object does not take the manager and its replies
    // down at once; deleteLater() then removes it from the event loop.
    m_http->setParent(nullptr);
    for (QNetworkReply* reply : m_http->findChildren<QNetworkReply*>()) reply->abort();
    m_http->deleteLater();
}

QStringList BotApi::chunks(const QString& text)
{
    QStringList out;
    QString chunk;
    int count = 0;
    for (const QString& g : Text::graphemes(text)) {
        // Cuts fall between graphemes, at whichever limit comes first. With emoji of two UTF-16
        // units each, 2048 of them fill the 4096 units, so the next one opens a new chunk although
        // the count is far below 4000.
        if (count == chunkCharacters || chunk.size() + g.size() > chunkUnits) {
            out.append(chunk);
            chunk.clear();
            count = 0;
        }
        chunk += g;
        ++count;
    }
    if (!chunk.isEmpty()) out.append(chunk);
    return out;
}

QJsonObject BotApi::rateButtons(const QString& runID, const std::optional<QString>& chosen)
{
    // With no rating chosen the comparison is false for both buttons, so neither gets the mark.
    const auto mark = [&](const char* rating) { return chosen == QLatin1String(rating) ? QStringLiteral("✓ ") : QString(); };
    const QJsonArray row{
        QJsonObject{{"text", mark("useful") + QStringLiteral("👍 Useful")}, {"callback_data", "r:" + runID + ":useful"}},
        QJsonObject{{"text", mark("not") + QStringLiteral("👎 Not")}, {"callback_data", "r:" + runID + ":not"}},
    };
    // A keyboard is rows of buttons. Not `QJsonArray{row}`: compilers disagree whether
    // that nests the row or copies it.
    QJsonArray rows;
    rows.append(row);
    return QJsonObject{{"inline_keyboard", rows}};
}

QCoro::Task<std::optional<QJsonObject>> BotApi::call(QString method, QJsonObject params, bool raw, QPointer<QObject> scope)
{
    auto posting = post(method, "application/json", Json::compact(params), raw, scope);
    co_return co_await posting;
}

QCoro::Task<std::optional<QJsonObject>> BotApi::post(QString method, QByteArray contentType, QByteArray body, bool raw,
                                                     QPointer<QObject> scope, std::shared_ptr<bool> over)
{
    // Noted before the first wait: later, a scope that was never given and one that has been
    // destroyed are both null, and only the second should end the call.
    const bool scoped = !scope.isNull();
    if (!m_link.token || m_closing) co_return std::nullopt;
    const QUrl url(apiBase() + QStringLiteral("bot") + *m_link.token + u'/' + method);
    if (!url.isValid()) co_return std::nullopt;
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", contentType);
    const QPointer<BotApi> self(this);
    auto posting = Http::post(network(), request, body, Http::Limits{60000, replyBytes, over, requestMs, m_schedule}, scope);
    const std::optional<QByteArray> answer = co_await posting;
    // `self` is tested first, because m_closing may be read only while the object still exists.
    if (!self || self->m_closing || (scoped && !scope) || !answer) co_return std::nullopt;
    const std::optional<QJsonObject> reply = Json::parseObject(*answer);
    if (!reply) co_return std::nullopt;
    // A raw caller gets the whole reply, "ok" and "description" included, and judges a refusal
    // itself.
    if (raw) co_return reply;
    // Anything but a JSON true, a missing "ok" included, counts as failed.
    if (reply->value("ok") != QJsonValue(true)) {
        const QJsonValue description = reply->value("description");
        Log::line(QStringLiteral("telegram: %1: %2")
                      .arg(method, description.isString() ? description.toString() : QStringLiteral("failed")));
    }
    const QJsonValue result = reply->value("result");
    // Empty does not always mean failure: methods such as setMyName answer true, which is no
    // object and also ends here. A result that is an array has to be asked for raw.
    if (!result.isObject()) co_return std::nullopt;
    co_return result.toObject();
}

QCoro::Task<> BotApi::send(QString text, std::optional<QString> rate, std::optional<qint64> chat,
                           std::optional<qint64> thread, QPointer<QObject> scope)
{
    const bool scoped = !scope.isNull();
    const std::optional<qint64> to = chat ? chat : m_link.chatID;
    if (!to || text.isEmpty()) co_return;
    const QStringList cut = chunks(text);
    const QPointer<BotApi> self(this);
    // Each chunk is awaited before the next is sent, which keeps them in order in the chat. The
    // answer is not looked at, so a refused chunk does not hold back the rest.
    for (qsizetype i = 0; i < cut.size(); ++i) {
        QJsonObject params{{"chat_id", *to}, {"text", cut[i]}, {"disable_web_page_preview", true}};
        if (thread) params.insert("message_thread_id", *thread);
        // The keyboard goes under the last chunk only: with three chunks, at i == 2.
        if (rate && i == cut.size() - 1) params.insert("reply_markup", rateButtons(*rate, std::nullopt));
        auto sending = call(QStringLiteral("sendMessage"), params, false, scope);
        co_await sending;
        if (!self || self->m_closing || (scoped && !scope)) co_return;
    }
}

QString BotApi::tempFile(const QString& ext)
{
    return QDir::temp().filePath(QStringLiteral("vesk-tg-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                 u'.' + ext);
}

QString BotApi::localExtension(const QString& remotePath)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString name = remotePath.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    // "photos/file_3.jpg" gives "jpg"; "file.JPG" and a name without a dot give "bin", since the
    // pattern takes neither capitals nor an empty extension.
    return plain.match(ext).hasMatch() ? ext : QStringLiteral("bin");
}

QCoro::Task<std::optional<QString>> BotApi::fetchFile(QString fileID, QString ext, QPointer<QObject> scope)
{
    const bool scoped = !scope.isNull();
    if (!m_link.token || m_closing) co_return std::nullopt;
    const QPointer<BotApi> self(this);
    auto asking = call(QStringLiteral("getFile"), QJsonObject{{"file_id", fileID}}, false, scope);
    const std::optional<QJsonObject> result = co_await asking;
    // The token is looked at again because the link may have been cleared during the wait, and the
    // download URL needs it.
    if (!self || m_closing || (scoped && !scope) || !result || !m_link.token) co_return std::nullopt;
    const QString remote = result->value("file_path").toString();
    if (remote.isEmpty()) co_return std::nullopt;
    const QUrl url(apiBase() + QStringLiteral("file/bot") + *m_link.token + u'/' + remote);
    if (!url.isValid()) co_return std::nullopt;
    // Nothing of Telegram's path reaches ours but a plain extension.
    const QString path = tempFile(ext.isEmpty() ? localExtension(remote) : ext);
    auto fetching = Http::download(network(), QNetworkRequest(url), path, Http::Limits{120000, maxFileBytes, nullptr, fileMs, m_schedule}, {}, scope);
    const Http::Saved saved = co_await fetching;
    // An error page or an empty body is never taken for the user's file.
    if (!self || m_closing || (scoped && !scope) || !saved.ok || saved.bytes == 0) {
        // The caller gets no path in this case and could not clean up, so whatever was written is
        // removed here. `path` lives in the coroutine, so this works even when the object is gone.
        QFile::remove(path);
        co_return std::nullopt;
    }
    // From here on the file is the caller's to delete.
    co_return path;
}

}  // namespace Telegram
