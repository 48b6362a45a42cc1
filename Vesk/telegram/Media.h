#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Telegram {

class BotApi;
class Link;

// Telegram's files on our side: voice and video notes heard, photos fetched, and
// a spoken turn answered with a voice note of our own in the owner's chat.
class Media : public QObject {
public:
    Media(BotApi& api, const Link& link) : m_api(api), m_link(link) {}

    // The words of a voice or video note; none when nothing could be heard.
    QCoro::Task<std::optional<QString>> transcribe(QString fileID);
    QCoro::Task<std::optional<QString>> download(QString fileID, QString ext);
    // The voice note of a spoken reply, sent to the owner's chat.
    QCoro::Task<> sendVoice(QString text);
    // The multipart body of sendVoice.
    static QByteArray voiceBody(const QByteArray& boundary, qint64 chat, const QByteArray& ogg);
    // Runs <root>/voice/audio.py with these arguments; true when it exits with 0.
    static QCoro::Task<bool> audio(QStringList args);

private:
    BotApi& m_api;
    const Link& m_link;
};

}  // namespace Telegram
