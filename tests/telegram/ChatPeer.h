#pragma once
#include "BotPeer.h"

#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"
#include "telegram/Telegram.h"

#include <QJsonArray>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

// The owner's private chat with a set-up bot, answered by the stand-in engine.
struct Chat {
    explicit Chat(const QByteArray& settings = R"({"token":"1:a","owner":111,"chat":111})")
    {
        // Off before load(), so that polling waits until a test enables the bridge.
        Defaults::shared().set(Telegram::onKey, false);
        BotPeer::writeSettings(settings);
        bot.peer.answer("/bot1:a/sendMessage", BotPeer::ok(QJsonObject()));
        bot.peer.answer("/bot1:a/sendChatAction", BotPeer::ok(true));
        bot.peer.answer("/bot1:a/sendVoice", BotPeer::ok(QJsonObject()));
        data.agent("chat");
        bot.bridge().load();
    }
    ~Chat()
    {
        // Ended before the engines are killed, so the bridge is no longer there to react to their
        // deaths.
        bot.finish();
        // An engine held on a turn is not waited for.
        for (const QJsonObject& call : root.calls()) ::kill(pid_t(call.value("pid").toInteger()), SIGKILL);
        EXPECT_TRUE(root.waitUntilDone());
    }

    // A private message of the owner with these fields.
    void send(const QJsonObject& fields)
    {
        QJsonObject m = fields;
        m.insert("from", QJsonObject{{"id", 111}, {"first_name", "Ana"}});
        m.insert("chat", QJsonObject{{"id", 111}, {"type", "private"}});
        bot.bridge().handle(m);
    }
    void say(const QString& text) { send({{"text", text}}); }

    QStringList sent() const
    {
        QStringList texts;
        for (const auto& r : bot.peer.requestsTo("/sendMessage")) texts << BotPeer::body(r).value("text").toString();
        return texts;
    }
    bool sentAtLeast(int n) const
    {
        // Runs the event loop while it waits, up to 30 seconds of real time; the fake clock does
        // not move.
        return QTest::qWaitFor([&] { return sent().size() >= n; }, 30000);
    }
    QStringList actions() const
    {
        QStringList out;
        for (const auto& r : bot.peer.requestsTo("/sendChatAction")) out << BotPeer::body(r).value("action").toString();
        return out;
    }
    QJsonObject stored() const { return QJsonDocument::fromJson(*Files::read(Telegram::Bridge::file())).object(); }
    // The turns the engine was sent, as their request lines.
    QList<QJsonObject> turns() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& line : root.lines()) out << QJsonDocument::fromJson(line.value("line").toString().toUtf8()).object();
        return out;
    }

    BotPeer bot;
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
};
