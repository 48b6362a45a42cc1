// Messages reaching the bot: the owner rule, typed turns and the short replies.
#include "BotPeer.h"

#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/LogLines.h"
#include "telegram/Telegram.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// These tests hand Telegram message objects straight to the bridge's handle() and watch what
// follows: a new owner, a queued turn, a short reply, or nothing. Turns go on to an engine that
// never answers, which keeps them in place long enough to be inspected. Three records are
// compared: the turns held in memory, the owed file on disk and the requests the bot sent. Much of
// the handling finishes later, so tests wait for its effect before they check details.
QJsonObject message(qint64 from, qint64 chat, const QString& type, const QJsonObject& more = {})
{
    // The extra fields go in first, so "from" and "chat" in them would be overwritten by the
    // values given as arguments.
    QJsonObject m = more;
    m.insert("from", QJsonObject{{"id", from}, {"username", "ana"}, {"first_name", "Ana"}});
    QJsonObject c{{"id", chat}};
    if (!type.isEmpty()) c.insert("type", type);
    m.insert("chat", c);
    return m;
}

QStringList sentTexts(const LoopbackHttp& peer)
{
    QStringList texts;
    for (const auto& r : peer.requestsTo("/sendMessage")) texts << BotPeer::body(r).value("text").toString();
    return texts;
}

// The turns taken: the one being answered, then those waiting.
QList<Telegram::Incoming> turns(Telegram::Bridge& bridge)
{
    // The current turn is no longer in the queue. Counting the queue alone would miss the turn the
    // engine is working on.
    QList<Telegram::Incoming> all = bridge.turns().queue();
    if (bridge.turns().current()) all.prepend(*bridge.turns().current());
    return all;
}

// An engine that takes a turn and never answers it, so turns stay where they are.
// Made before the bot, so it goes after it.
struct SlowEngine {
    SlowEngine() { root.script("live", QJsonObject{{"delay", 3600}}); }
    ~SlowEngine()
    {
        // Each process is still holding its answer back, so it is ended by the pid in its call
        // record. Without this the wait on the next line would have nothing to end it soon.
        for (const QJsonObject& call : root.calls()) ::kill(pid_t(call.value("pid").toInteger()), SIGKILL);
        EXPECT_TRUE(root.waitUntilDone());
    }
    EngineRoot root;
};

// The settings must be on disk before load() reads them, and the answers in place before a call
// goes out. A failed ASSERT in here leaves only this helper; the calling test runs on.
void setUpBot(BotPeer& bot, const QByteArray& settings)
{
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(settings);
    bot.peer.answer("/bot1:a/sendMessage", BotPeer::ok(QJsonObject()));
    bot.peer.answer("/bot1:a/sendChatAction", BotPeer::ok(true));
    ASSERT_TRUE(bot.bridge().load());
}

}  // namespace

TEST(TelegramIncoming, TheFirstWriterBecomesTheOwnerAndIsGreeted)
{
    SlowEngine engine;
    BotPeer bot;
    // A token without an owner is the state in which the next sender is taken as owner.
    setUpBot(bot, R"({"token":"1:a"})");
    bot.bridge().handle(message(111, 111, "private", {{"text", "hi there"}}));
    ASSERT_TRUE(bot.until([&] { return turns(bot.bridge()).size() == 1; }));
    EXPECT_EQ(bot.bridge().link().ownerID, std::optional<qint64>(111));
    EXPECT_EQ(bot.bridge().ownerName(), std::optional<QString>("@ana"));
    EXPECT_EQ(bot.bridge().status(), "On");
    // The settings file is written anew with owner, name and chat beside the token, so the owner
    // is still known after a restart.
    EXPECT_EQ(QJsonDocument::fromJson(*Files::read(Telegram::Bridge::file())).object(),
              QJsonObject({{"token", "1:a"}, {"owner", 111}, {"owner_name", "@ana"}, {"chat", 111}}));
    EXPECT_EQ(TestHome::logLines("telegram: "), (QStringList{"telegram: owner set to @ana", "telegram: asking (2 words, en, text)"}));
    const QString hello = "Hi, I'm " + Mirel::name()
                          + ", your own Claude, running on your computer. Only you can talk to me here. Ask me anything: "
                            "type, or send a voice note. I can also keep an eye on things for you and message you here "
                            "when there's news, and a short brief when your goals report. I draft; I never send, post or "
                            "buy anything for you. /help shows the rest.";
    // The greeting is the only text sent: the engine never answers, so no reply to "hi there" can
    // follow it.
    EXPECT_EQ(sentTexts(bot.peer), QStringList{hello});
    EXPECT_EQ(BotPeer::body(bot.peer.requestsTo("/sendMessage")[0]).value("chat_id").toInteger(), 111);
    const Telegram::Incoming typed{"hi there", false, "en", "Telegram · typed", std::nullopt};
    EXPECT_EQ(turns(bot.bridge()), QList<Telegram::Incoming>{typed});
    // What is owed is on disk, private: the turn is being answered.
    const QJsonObject owed = QJsonDocument::fromJson(*Files::read(Telegram::Bridge::owedFile())).object();
    // The turn being answered counts as owed too, not just those in the queue, so it is not lost
    // if the program ends before the answer.
    EXPECT_EQ(owed.value("pending").toArray(), QJsonArray{typed.toJson()});
    EXPECT_EQ(owed.value("sentFirst"), QJsonValue(true));
    // In Qt's flags 0x0070 is the group and 0x0007 everyone else, so none of their rights may be
    // set.
    EXPECT_EQ(QFile::permissions(Telegram::Bridge::owedFile()) & 0x0077, 0);
}

TEST(TelegramIncoming, AFirstMessageInAGroupMakesTheOwnerThereToo)
{
    struct Case {
        QJsonObject from;
        QString name;
    };
    // The owner's name falls back step by step: the user name with an @, then the first name, then
    // the bare id as text.
    const Case cases[] = {
        {QJsonObject{{"id", 7}, {"username", "ana"}}, "@ana"},
        {QJsonObject{{"id", 7}, {"first_name", "Ana"}}, "Ana"},
        {QJsonObject{{"id", 7}}, "7"},
    };
    for (const Case& c : cases) {
        BotPeer bot;
        setUpBot(bot, R"({"token":"1:a"})");
        // The group's id, -500, becomes the chat to write to, so the greeting goes to the group
        // and not to the sender's own id.
        bot.bridge().handle(QJsonObject{{"from", c.from}, {"chat", QJsonObject{{"id", -500}, {"type", "supergroup"}}},
                                        {"text", "hello all"}});
        ASSERT_TRUE(bot.until([&] { return !bot.peer.requestsTo("/sendMessage").isEmpty(); }));
        EXPECT_EQ(bot.bridge().ownerName(), std::optional<QString>(c.name));
        EXPECT_EQ(bot.bridge().link().chatID, std::optional<qint64>(-500));
        EXPECT_EQ(BotPeer::body(bot.peer.requestsTo("/sendMessage")[0]).value("chat_id").toInteger(), -500);
        EXPECT_TRUE(bot.bridge().turns().queue().isEmpty());  // in a group, only "/" texts do anything
        EXPECT_FALSE(QFile::exists(Telegram::Bridge::owedFile()));
    }
}

TEST(TelegramIncoming, StrangersAreIgnoredAndLogged)
{
    BotPeer bot;
    // With an owner already set, no later writer can take the place.
    setUpBot(bot, R"({"token":"1:a","owner":111,"chat":111})");
    bot.bridge().handle(message(222, 222, "private", {{"text", "let me in"}}));
    bot.bridge().handle(message(222, -5, "group", {{"text", "/missions"}}));
    // The owner's own group chatter is dropped without a log line, which is why the log below has
    // two entries for four messages.
    bot.bridge().handle(message(111, -5, "group", {{"text", "just chatting"}}));
    // The sender's id comes as text, "111". It is not converted to the owner's number, so the
    // message is dropped, and without a log line.
    bot.bridge().handle(QJsonObject{{"from", QJsonObject{{"id", "111"}}}, {"chat", QJsonObject{{"id", 111}}}, {"text", "x"}});
    EXPECT_EQ(TestHome::logLines("telegram: "),
              (QStringList{"telegram: ignored a message from 222", "telegram: ignored a message from 222"}));
    // Nothing may be sent at all, not even a refusal; 200 ms of silence stands for that.
    EXPECT_FALSE(bot.peer.waitForRequests(1, 200));
    EXPECT_TRUE(bot.bridge().turns().queue().isEmpty());
}

TEST(TelegramIncoming, APhotoBecomesATurnAboutItsDownloadedFile)
{
    SlowEngine engine;
    BotPeer bot;
    setUpBot(bot, R"({"token":"1:a","owner":111,"chat":111})");
    bot.peer.answer("/bot1:a/getFile", BotPeer::ok(QJsonObject{{"file_id", "big"}, {"file_path", "photos/file_9.jpg"}}));
    bot.peer.answer("/file/bot1:a/photos/file_9.jpg", LoopbackHttp::Reply{200, "JPEG"});
    // Of the sizes listed the last is taken: getFile is asked for "big", as checked further down.
    // The photo has no caption, so the turn gets a ready-made question as its text.
    bot.bridge().handle(message(111, 111, "private", {{"photo", QJsonArray{QJsonObject{{"file_id", "small"}}, QJsonObject{{"file_id", "big"}}}}}));
    ASSERT_TRUE(bot.until([&] { return !turns(bot.bridge()).isEmpty(); }));
    const Telegram::Incoming turn = turns(bot.bridge()).first();
    EXPECT_EQ(turn.text, "What's in this photo?");
    EXPECT_EQ(turn.recognizer, "Telegram · photo");
    ASSERT_TRUE(turn.image);
    // The engine still looks at it: the file stays until the turn ends.
    EXPECT_EQ(Files::read(*turn.image), std::optional<QByteArray>("JPEG"));
    // The engine process starts in real time, hence the long limit. The turn must have reached it
    // before its input line can be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.root.lines().size() == 1; }, 30000));
    EXPECT_EQ(QJsonDocument::fromJson(engine.root.lines()[0].value("line").toString().toUtf8()).object().value("image").toString(),
              *turn.image);
    // The engine never answers, so the turn is ended by hand. This is the step that deletes the
    // photo.
    bot.bridge().turns().finished("", std::nullopt, false);
    EXPECT_FALSE(QFile::exists(*turn.image));
    EXPECT_EQ(BotPeer::body(bot.peer.requestsTo("/getFile")[0]).value("file_id").toString(), "big");
    // This does nothing when the check above held; after a failure it keeps the file from staying
    // behind.
    QFile::remove(*turn.image);
}

TEST(TelegramIncoming, WhatTheBridgeCannotTakeGetsAShortReply)
{
    struct Case {
        QJsonObject content;
        QString reply;
        bool typing;
    };
    // typing tells whether a download was tried. A sticker is turned down from the message alone,
    // so no chat action goes out; a voice, video note or photo shows "typing" first and fails
    // afterwards.
    const Case cases[] = {
        {{{"sticker", QJsonObject{{"file_id", "s"}}}},
         "I take text, photos, voice notes and video notes here. Other files, not yet.", false},
        {{{"voice", QJsonObject{{"file_id", "v"}}}}, "I couldn't make out the sound in that.", true},
        {{{"video_note", QJsonObject{{"file_id", "v"}}}, {"caption", "hear this"}}, "I couldn't make out the sound in that.", true},
        // A voice without a file id leads on to the photo check, not to the audio.
        {{{"voice", QJsonObject()}, {"audio", QJsonObject{{"file_id", "a"}}}},
         "I take text, photos, voice notes and video notes here. Other files, not yet.", false},
        {{{"photo", QJsonArray{QJsonObject{{"file_id", "small"}}, QJsonObject{{"file_id", "big"}}}}},
         "I couldn't download that photo.", true},
    };
    for (const Case& c : cases) {
        BotPeer bot;
        setUpBot(bot, R"({"token":"1:a","owner":111,"chat":111})");
        // Each getFile is refused, so every case with a usable file id ends in a failed download.
        // The server's own description does not reach the user.
        bot.peer.answer("/bot1:a/getFile", LoopbackHttp::Reply{400, R"({"ok":false,"description":"Bad Request: wrong file_id"})"});
        bot.bridge().handle(message(111, 111, "private", c.content));
        ASSERT_TRUE(bot.until([&] { return !bot.peer.requestsTo("/sendMessage").isEmpty(); })) << c.reply.toStdString();
        EXPECT_EQ(sentTexts(bot.peer), QStringList{c.reply});
        const auto actions = bot.peer.requestsTo("/sendChatAction");
        EXPECT_EQ(actions.size(), c.typing ? 1 : 0) << c.reply.toStdString();
        if (c.typing) {
            EXPECT_EQ(BotPeer::body(actions[0]), QJsonObject({{"chat_id", 111}, {"action", "typing"}}));
        }
        // A message that could not be taken leaves no turn behind; the short reply is all that
        // happens.
        EXPECT_TRUE(bot.bridge().turns().queue().isEmpty());
    }
}

TEST(TelegramIncoming, TypedTurnsQueueInOrderAndTheOwedFileFollowsThem)
{
    SlowEngine engine;
    BotPeer bot;
    setUpBot(bot, R"({"token":"1:a","owner":111,"chat":111})");
    // Nothing owed: no file, and an old one goes.
    Files::writeAtomic(Telegram::Bridge::owedFile(), "{}");
    bot.bridge().turns().saveOwed();
    EXPECT_FALSE(QFile::exists(Telegram::Bridge::owedFile()));

    // A "/" text that names no command is a turn, slash and all; text wins over a voice.
    bot.bridge().handle(message(111, 111, "private", {{"text", "/unknown thing"}}));
    // The voice has a file id, yet no getFile follows: once there is text, the sound is not looked
    // at.
    bot.bridge().handle(message(111, 111, "private", {{"text", "second"}, {"voice", QJsonObject{{"file_id", "v"}}}}));
    ASSERT_TRUE(bot.until([&] { return turns(bot.bridge()).size() == 2; }));
    // Two turns are held, but the first is already with the engine, so one is queued. The owed
    // file lists both, in order.
    EXPECT_EQ(bot.bridge().turns().queue().size(), 1);
    QJsonArray pending;
    for (const QString& text : {QStringLiteral("/unknown thing"), QStringLiteral("second")}) {
        // A turn without a photo has no "image" key at all, so the comparison would fail on a null
        // one.
        pending.append(QJsonObject{{"text", text}, {"spoken", false}, {"language", "en"}, {"recognizer", "Telegram · typed"}});
    }
    const QJsonObject owed = QJsonDocument::fromJson(*Files::read(Telegram::Bridge::owedFile())).object();
    EXPECT_EQ(owed, QJsonObject({{"pending", pending}, {"waiting", QJsonObject()}, {"pullWatch", QJsonObject()},
                                 {"pullSince", QJsonObject()}, {"sentFirst", true}}));
    // Only the chat action of the turn being answered went out.
    ASSERT_TRUE(bot.until([&] { return bot.peer.requests.size() == 1; }));
    EXPECT_EQ(BotPeer::body(bot.peer.requestsTo("/sendChatAction")[0]), QJsonObject({{"chat_id", 111}, {"action", "typing"}}));
}

TEST(TelegramIncoming, ATurnRoundTripsThroughJson)
{
    const Telegram::Incoming photo{"What's in this photo?", false, "en", "Telegram · photo", QStringLiteral("/tmp/a b.jpg")};
    const QJsonObject json = photo.toJson();
    // The path is stored as a file URL, so the space turns into %20; reading it back must give the
    // plain path again.
    EXPECT_EQ(json.value("image").toString(), "file:///tmp/a%20b.jpg");
    EXPECT_EQ(Telegram::Incoming::fromJson(json), std::optional<Telegram::Incoming>(photo));
    QJsonObject broken = json;
    // A field of the wrong type makes the whole turn unreadable. It is not replaced by a default,
    // so a damaged entry gives no half-right turn.
    broken.insert("spoken", "no");
    EXPECT_EQ(Telegram::Incoming::fromJson(broken), std::nullopt);
}
