// Telegram's files on our side: fetching them, hearing voice and video notes,
// and answering a spoken turn with a voice note of our own.
#include "telegram/Bridge.h"

#include "agents/Vesk.h"
#include "base/Http.h"
#include "base/Log.h"
#include "base/Proc.h"
#include "platform/AudioExport.h"
#include "voice/Voice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <QUuid>

namespace Telegram {

namespace {

QString tempFile(const QString& ext)
{
    return QDir::temp().filePath(QStringLiteral("vesk-tg-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                 u'.' + ext);
}

// The same path with another extension.
QString twin(const QString& path, const QString& ext)
{
    const QFileInfo info(path);
    return info.path() + u'/' + info.completeBaseName() + u'.' + ext;
}

// An empty file only its owner may read, for a child to write into.
void makePrivate(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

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
    const QString path = tempFile(ext.isEmpty() ? localExtension(remote) : ext);
    auto fetching = Http::download(network(), QNetworkRequest(url), path, Http::Limits{120000, maxFileBytes, nullptr, fileMs, m_schedule}, {}, scope);
    const Http::Saved saved = co_await fetching;
    // An error page or an empty body is never taken for the user's file.
    if (!self || m_closing || (scoped && !scope) || !saved.ok || saved.bytes == 0) {
        QFile::remove(path);
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<QString>> Bridge::download(QString fileID, QString ext)
{
    auto fetching = fetchFile(fileID, ext);
    co_return co_await fetching;
}

QCoro::Task<std::optional<QString>> Bridge::transcribe(QString fileID)
{
    auto fetching = fetchFile(fileID);
    const std::optional<QString> file = co_await fetching;
    if (!file) co_return std::nullopt;
    const QString wav = twin(*file, QStringLiteral("wav"));
    const auto cleanUp = qScopeGuard([file = *file, wav] {
        QFile::remove(file);
        QFile::remove(wav);
    });
    const QString ext = QFileInfo(*file).suffix();
    if (ext == QLatin1String("ogg") || ext == QLatin1String("oga") || ext == QLatin1String("opus")) {
        makePrivate(wav);
        auto converting = audio({QStringLiteral("to-wav"), *file, wav});
        if (!co_await converting) co_return std::nullopt;
        auto hearing = Voice::transcribe(wav);
        const QString text = co_await hearing;
        co_return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    auto hearing = Voice::transcribe(*file);
    const QString direct = co_await hearing;
    if (!direct.isEmpty()) co_return direct;
    auto exporting = AudioExport::shared().toM4a(*file);
    const AudioExport::Result copy = co_await exporting;
    if (!copy.file) {
        Log::line(QStringLiteral("telegram: audio export failed: ") + copy.error);
        co_return std::nullopt;
    }
    auto hearingCopy = Voice::transcribe(*copy.file);
    const QString text = co_await hearingCopy;
    QFile::remove(*copy.file);
    co_return text.isEmpty() ? std::nullopt : std::optional(text);
}

QCoro::Task<bool> Bridge::audio(QStringList args)
{
    const std::optional<QString> root = Vesk::root();
    if (!root) co_return false;
    ProcOptions options;
    options.env.insert(QStringLiteral("PATH"), Vesk::path());
    options.timeoutMs = 120000;
    options.out = ProcBound{0, ProcBound::Keep::head};
    options.dropErr = true;
    auto running = Proc::run(QStringLiteral("/usr/bin/env"),
                             QStringList{QStringLiteral("uv"), QStringLiteral("run"), QStringLiteral("--quiet"), QStringLiteral("--script"),
                                         *root + QStringLiteral("/voice/audio.py")} + args,
                             options);
    const ProcResult r = co_await running;
    if (!r.started) {
        Log::line(QStringLiteral("telegram: audio.py failed to start: ") + r.error);
        co_return false;
    }
    co_return r.ok();
}

QByteArray Bridge::voiceBody(const QByteArray& boundary, qint64 chat, const QByteArray& ogg)
{
    const QByteArray dashes = "--" + boundary;
    return dashes + "\r\n" + "Content-Disposition: form-data; name=\"chat_id\"\r\n\r\n" + QByteArray::number(chat) + "\r\n" +
           dashes + "\r\n" + "Content-Disposition: form-data; name=\"voice\"; filename=\"vesk.ogg\"\r\n" +
           "Content-Type: audio/ogg\r\n\r\n" + ogg + "\r\n" + dashes + "--\r\n";
}

QCoro::Task<> Bridge::sendVoice(QString text)
{
    if (!m_chatID || !m_token) co_return;
    const QPointer<Bridge> self(this);
    auto rendering = Voice::shared().render(text);
    const QStringList sounds = co_await rendering;
    if (sounds.isEmpty()) co_return;
    const QString ogg = tempFile(QStringLiteral("ogg"));
    const auto cleanUp = qScopeGuard([ogg, sounds] {
        QFile::remove(ogg);
        for (const QString& sound : sounds) QFile::remove(sound);
    });
    makePrivate(ogg);
    auto making = audio(QStringList{QStringLiteral("voice-note"), ogg} + sounds);
    const bool made = co_await making;
    if (!self || m_closing) co_return;
    QFile file(ogg);
    if (!made || !file.open(QIODevice::ReadOnly)) {
        Log::line(QStringLiteral("telegram: voice note failed"));
        co_return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (!m_chatID || !m_token) co_return;
    const QByteArray boundary = "vesk-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
    auto sending = post(QStringLiteral("sendVoice"), "multipart/form-data; boundary=" + boundary,
                        voiceBody(boundary, *m_chatID, bytes), false);
    co_await sending;
}

}  // namespace Telegram
