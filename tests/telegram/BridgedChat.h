#pragma once
#include "ChatPeer.h"

#include "app/Feature.h"
#include "app/Features.h"
#include "support/LogLines.h"

#include <QJsonArray>

// The owner's chat with the bridge switched on and polling the fake Bot API, so
// finished runs are posted; the methods the reports use are answered.
struct BridgedChat : Chat {
    explicit BridgedChat(const QByteArray& settings = R"({"token":"1:a","owner":111,"chat":111})") : Chat(settings)
    {
        Features::set(Feature::missions, true);
        Defaults::shared().setText("model.agents", "opus");
        root.script("live", QJsonObject{{"delay", 3600}});
        for (const char* method : {"getMe", "setMyCommands", "answerCallbackQuery", "editMessageReplyMarkup"})
            bot.peer.answer(QByteArray("/bot1:a/") + method, BotPeer::ok(true));
    }
    void on() { bot.bridge().setEnabled(true); }

    // The bodies of the calls to `method`, in the order they came.
    QList<QJsonObject> bodies(const QByteArray& method) const
    {
        QList<QJsonObject> out;
        for (const auto& r : bot.peer.requestsTo("/" + method)) out << BotPeer::body(r);
        return out;
    }
    // The messages sent, the markers of settle() left out.
    QList<QJsonObject> posts() const
    {
        QList<QJsonObject> out = bodies("sendMessage");
        out.removeIf([](const QJsonObject& o) { return o.value("text") == QJsonValue(marker); });
        return out;
    }
    bool postedAtLeast(int n) const
    {
        return QTest::qWaitFor([&] { return posts().size() >= n; }, 30000);
    }
    // Sends one marker through the same chat and waits for it: what was sent before it has arrived.
    QList<QJsonObject> settle()
    {
        const qsizetype before = bodies("sendMessage").size();
        bot.bridge().reports().share(marker);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<QJsonObject> all = bodies("sendMessage");
                return all.size() > before && all.last().value("text") == QJsonValue(marker);
            },
            30000));
        return posts();
    }
    static constexpr const char* marker = "-- marker --";
    QJsonObject owed() const
    {
        return QJsonDocument::fromJson(Files::read(Telegram::Bridge::owedFile()).value_or("{}")).object();
    }
    static QStringList sentLines() { return TestHome::logLines("telegram: sent "); }
};
