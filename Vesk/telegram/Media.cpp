/*
 * Moves sound and pictures between Telegram and local files. A note is fetched and given to speech
 * recognition, by way of a converted copy where needed; a spoken reply goes the other way, from
 * rendered sounds through audio.py to one Ogg file that is posted as a voice note. Temporary files
 * are removed by scope guards on every way out, except the exported copy, which is removed by
 * hand. The object may be gone after an await, so members are used only after a check.
 */
#include "telegram/Media.h"

#include "agents/Vesk.h"
#include "base/Http.h"
#include "base/Log.h"
#include "base/Proc.h"
#include "platform/AudioExport.h"
#include "telegram/BotApi.h"
#include "telegram/Link.h"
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

// The same path with another extension.
QString twin(const QString& path, const QString& ext)
{
    // Only the last extension is replaced: "/tmp/a.b.ogg" with "wav" gives "/tmp/a.b.wav".
    const QFileInfo info(path);
    return info.path() + u'/' + info.completeBaseName() + u'.' + ext;
}

// An empty file only its owner may read, for a child to write into.
void makePrivate(const QString& path)
{
    QFile file(path);
    // The permissions are narrowed while the file is still empty, before there is any sound in it
    // to read.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

QCoro::Task<std::optional<QString>> Media::download(QString fileID, QString ext)
{
    // The file stays on disk for the caller, unlike in transcribe, which deletes what it fetched.
    auto fetching = m_api.fetchFile(fileID, ext);
    co_return co_await fetching;
}

QCoro::Task<std::optional<QString>> Media::transcribe(QString fileID)
{
    auto fetching = m_api.fetchFile(fileID);
    const std::optional<QString> file = co_await fetching;
    if (!file) co_return std::nullopt;
    const QString wav = twin(*file, QStringLiteral("wav"));
    // Holds copies of both paths and runs on each return below. The wav may never have been made;
    // removing a missing file just fails.
    const auto cleanUp = qScopeGuard([file = *file, wav] {
        QFile::remove(file);
        QFile::remove(wav);
    });
    const QString ext = QFileInfo(*file).suffix();
    // Ogg and Opus are converted to wav before recognition. Other kinds, such as "mp4", are tried
    // as they are, and only an empty result leads to the m4a export and a second try.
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
    // The guard above knows nothing of this copy, so it has to go here, after recognition has
    // finished with it.
    QFile::remove(*copy.file);
    co_return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Static and free of members, so a run may finish after the Media that started it is gone. A
// script that starts but fails gives false without a log line here.
QCoro::Task<bool> Media::audio(QStringList args)
{
    const std::optional<QString> root = Vesk::root();
    if (!root) co_return false;
    ProcOptions options;
    options.env.insert(QStringLiteral("PATH"), Vesk::path());
    options.timeoutMs = 120000;
    options.out = ProcBound{0, ProcBound::Keep::head};
    options.dropErr = true;
    // env looks up uv in the PATH set above, so that PATH has to lead to uv.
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

QByteArray Media::voiceBody(const QByteArray& boundary, qint64 chat, const QByteArray& ogg)
{
    // Each part opens with "--" and the boundary, and the last line adds "--" after it. With
    // boundary "b" and chat 7 the body starts "--b", holds "7" after a blank line, and ends
    // "--b--". The blank line parts headers from content and must stay.
    const QByteArray dashes = "--" + boundary;
    return dashes + "\r\n" + "Content-Disposition: form-data; name=\"chat_id\"\r\n\r\n" + QByteArray::number(chat) + "\r\n" +
           dashes + "\r\n" + "Content-Disposition: form-data; name=\"voice\"; filename=\"vesk.ogg\"\r\n" +
           "Content-Type: audio/ogg\r\n\r\n" + ogg + "\r\n" + dashes + "--\r\n";
}

QCoro::Task<> Media::sendVoice(QString text)
{
    if (!m_link.chatID || !m_link.token) co_return;
    const QPointer<Media> self(this);
    auto rendering = Voice::shared().render(text);
    const QStringList sounds = co_await rendering;
    if (sounds.isEmpty()) co_return;
    const QString ogg = BotApi::tempFile(QStringLiteral("ogg"));
    const auto cleanUp = qScopeGuard([ogg, sounds] {
        QFile::remove(ogg);
        for (const QString& sound : sounds) QFile::remove(sound);
    });
    makePrivate(ogg);
    auto making = audio(QStringList{QStringLiteral("voice-note"), ogg} + sounds);
    const bool made = co_await making;
    // self is tested first, because m_api is reached through this object.
    if (!self || m_api.closing()) co_return;
    QFile file(ogg);
    if (!made || !file.open(QIODevice::ReadOnly)) {
        Log::line(QStringLiteral("telegram: voice note failed"));
        co_return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Checked again because the Link is shared and may have changed while the sound was being
    // made.
    if (!m_link.chatID || !m_link.token) co_return;
    // A fresh random boundary, so that it won't turn up inside the audio bytes. The header and the
    // body must use the same one.
    const QByteArray boundary = "vesk-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
    auto sending = m_api.post(QStringLiteral("sendVoice"), "multipart/form-data; boundary=" + boundary,
                        voiceBody(boundary, *m_link.chatID, bytes), false);
    co_await sending;
}

}  // namespace Telegram
