#pragma once
#include "base/Later.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace Telegram {

class Link;

// The Bot API as the bridge calls it with the token of its link: bounded
// requests, text cut into the chunks sendMessage takes, the rating keyboard and
// files fetched into the temporary folder. Once closing, calls answer nothing.
class BotApi : public QObject {
public:
    BotApi(const Link& link, const Later::Schedule& schedule) : m_link(link), m_schedule(schedule) {}

    static QString apiBase();  // VESK_TELEGRAM_API with a final "/", else the public endpoint
    // The bridge's own manager, made on first use.
    QNetworkAccessManager* network();
    bool closing() const { return m_closing; }
    void close() { m_closing = true; }
    // Calls still out end now, while their flows can still see the bridge go; the
    // manager stays until their endings are delivered.
    void abortCalls();

    QCoro::Task<std::optional<QJsonObject>> call(QString method, QJsonObject params, bool raw = false,
                                                 QPointer<QObject> scope = nullptr);
    // `over`, when given, is set when the reply was refused for its size.
    QCoro::Task<std::optional<QJsonObject>> post(QString method, QByteArray contentType, QByteArray body, bool raw,
                                                 QPointer<QObject> scope = nullptr, std::shared_ptr<bool> over = nullptr);
    // To the owner's chat unless another is given.
    QCoro::Task<> send(QString text, std::optional<QString> rate = std::nullopt, std::optional<qint64> chat = std::nullopt,
                       std::optional<qint64> thread = std::nullopt, QPointer<QObject> scope = nullptr);

    // The keyboard under a report: rate it useful or not; `chosen` carries the mark.
    static QJsonObject rateButtons(const QString& runID, const std::optional<QString>& chosen);
    // Text cut into the chunks sendMessage takes.
    static QStringList chunks(const QString& text);

    // A Telegram file fetched into the temporary folder as "vesk-tg-<UUID>.<ext>" (0600),
    // below 20,000,000 bytes, from a 2xx reply with a body; none otherwise. Without `ext`,
    // the file's own extension when it is 1 to 8 lower-case letters or digits, else "bin".
    QCoro::Task<std::optional<QString>> fetchFile(QString fileID, QString ext = {}, QPointer<QObject> scope = nullptr);
    static QString localExtension(const QString& remotePath);
    // A new "vesk-tg-<UUID>.<ext>" path in the temporary folder.
    static QString tempFile(const QString& ext);
    static constexpr qint64 maxFileBytes = 19999999;
    // The whole of one Bot API request, however slowly its reply comes: a long poll
    // waits 50 s at the server. A file's download gets longer.
    static constexpr int requestMs = 70 * 1000;
    static constexpr int fileMs = 10 * 60 * 1000;

private:
    const Link& m_link;
    const Later::Schedule& m_schedule;
    bool m_closing = false;  // set while the bridge goes: its last calls answer nothing
    QNetworkAccessManager* m_http = nullptr;
};

}  // namespace Telegram
