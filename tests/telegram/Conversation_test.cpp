// The owner's messages answered by one live engine conversation: turns in order,
// the replies and their failures, the session id kept, idle close, the turn limit.
#include "ChatPeer.h"

#include "agents/AgentStore.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "telegram/Telegram.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

// These tests play the owner's side of a Telegram chat: Chat scripts the engine's answers, say()
// delivers a message, and sentAtLeast() waits until enough replies have been posted. The checks
// then compare three records: the texts sent, the engine processes started with their arguments,
// and the log. Engine processes start in real time and are waited for, while idle closing and the
// turn limit run on a clock the test moves by hand. A script must be set before the message that
// uses it.
TEST(TelegramConversation, TwoMessagesAreAnsweredInOrderByOneSession)
{
    Defaults::shared().setText("model.chat", "sonnet");
    Defaults::shared().setText("effort.chat", "high");
    Chat chat;
    chat.root.script("live", QJsonObject{{"session", "sess-new"}});
    int located = 0;
    // The callback counts location refreshes. Two messages must give two, although only one engine
    // process is started, so the refresh belongs to the turn and not to the session.
    AgentStore::shared().setRefreshLocation([&] { ++located; });
    chat.say("hello there");
    chat.say("and a second   one");
    ASSERT_TRUE(chat.sentAtLeast(2));
    // The three spaces in the second message come back unchanged: typed text reaches the engine as
    // it was written.
    EXPECT_EQ(chat.sent(), (QStringList{"Stand-in answer to: hello there", "Stand-in answer to: and a second   one"}));
    EXPECT_EQ(chat.actions(), (QStringList{"typing", "typing"}));
    EXPECT_EQ(located, 2);

    // One live process: the assistant's home, the system note as its context, no effort.
    ASSERT_EQ(chat.root.calls().size(), 1);
    const QJsonObject call = chat.root.calls().first();
    // The context file's path differs from run to run, so shape() puts CONTEXT in its place. The
    // raw path is checked apart, at index 3, after live, chat and --context.
    EXPECT_EQ(EngineRoot::shape(chat.root.callArgs().first()),
              (QStringList{"live", "chat", "--context", "CONTEXT", "--kind", "telegram", "--model", "sonnet"}));
    const QString promptPath = chat.root.callArgs().first().at(3);
    EXPECT_TRUE(QRegularExpression("/vesk-telegram-[0-9A-F-]{36}\\.md$").match(promptPath).hasMatch()) << promptPath.toStdString();
    EXPECT_TRUE(call.value("context").toString().startsWith("Here you're ")) << call.value("context").toString().toStdString();

    // Each turn with the typed note.
    const QList<QJsonObject> turns = chat.turns();
    ASSERT_EQ(turns.size(), 2);
    const QJsonObject first = turns[0];
    EXPECT_EQ(first.value("text").toString(), "hello there");
    EXPECT_EQ(first.value("recognizer").toString(), "Telegram · typed");
    EXPECT_EQ(first.value("language").toString(), "en");
    EXPECT_EQ(first.value("note").toString(), Telegram::Turns::turnNote(false));
    EXPECT_TRUE(Telegram::Turns::turnNote(false).startsWith("The user typed this in Telegram."));

    // The engine's conversation id is kept for the next session.
    EXPECT_EQ(chat.stored().value("session").toString(), "sess-new");
    // Words are counted over runs of spaces: "and a second   one" is 4 words, not 6. The log holds
    // the count, never the text.
    EXPECT_EQ(TestHome::logLines("telegram: asking"),
              (QStringList{"telegram: asking (2 words, en, text)", "telegram: asking (4 words, en, text)"}));
    // Both turns' runs are read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !AgentStore::shared().runs().value("chat").isEmpty(); }, 5000));
    for (const ::Run& run : AgentStore::shared().runs().value("chat")) EXPECT_TRUE(run.seen) << run.id.toStdString();
    EXPECT_FALSE(chat.bot.bridge().turns().current());
    EXPECT_TRUE(chat.bot.bridge().turns().queue().isEmpty());
}

TEST(TelegramConversation, ASavedSessionIsResumedAndEmptyOrFailedTurnsGetAShortReply)
{
    Chat chat(R"({"token":"1:a","owner":111,"chat":111,"session":"sess-old"})");
    // The array gives one outcome per turn and goes on across processes: the blank result meets
    // the first turn, the error the second, even though a new process takes that one.
    chat.root.script("live", QJsonArray{QJsonObject{{"result", "  \n "}}, QJsonObject{{"isError", true}}});
    chat.say("anything?");
    ASSERT_TRUE(chat.sentAtLeast(1));
    EXPECT_EQ(chat.sent(), QStringList{"(no reply)"});
    // The first six arguments are live, chat, --context, its path, --kind and telegram. What is
    // left shows that the stored id is passed on, and that no model is given here.
    EXPECT_EQ(chat.root.callArgs().first().mid(6), (QStringList{"--resume", "sess-old"}));

    // A session whose process ended is replaced at the next turn; an engine error fails the turn.
    chat.bot.bridge().newConversation();
    chat.say("again");
    ASSERT_TRUE(chat.sentAtLeast(2));
    EXPECT_EQ(chat.sent().last(), "Sorry, that didn't work.");
    EXPECT_EQ(chat.root.calls().size(), 2);
    EXPECT_FALSE(chat.root.callArgs().last().contains("--resume"));
}

TEST(TelegramConversation, AnIdleSessionClosesAfterTenMinutesAndTheNextTurnResumesIt)
{
    Chat chat;
    chat.root.script("live", QJsonObject{{"session", "sess-9"}});
    chat.say("one");
    ASSERT_TRUE(chat.sentAtLeast(1));
    ASSERT_TRUE(chat.bot.bridge().turns().hasSession());
    // 599 s leaves the session open and one second more closes it, so the limit is exactly 600 s
    // after the turn.
    chat.bot.timers.advance(599 * 1000);
    EXPECT_TRUE(chat.bot.bridge().turns().hasSession());
    chat.bot.timers.advance(1000);
    EXPECT_FALSE(chat.bot.bridge().turns().hasSession());
    EXPECT_EQ(TestHome::logLines("telegram: session"), QStringList{"telegram: session closed after idle"});

    chat.say("two");
    ASSERT_TRUE(chat.sentAtLeast(2));
    EXPECT_EQ(chat.root.calls().size(), 2);
    EXPECT_EQ(chat.root.callArgs().last().mid(6), (QStringList{"--resume", "sess-9"}));
}

TEST(TelegramConversation, ATurnWithoutAnySignOfLifeFailsAfterTenMinutesAndTheQueueMovesOn)
{
    Chat chat;
    // The first turn's answer is held back far beyond the limit; the empty object lets the second
    // turn be answered normally.
    chat.root.script("live", QJsonArray{QJsonObject{{"delay", 3600}}, QJsonObject{}});
    chat.say("stuck");
    // The engine must have received "stuck" before "next" is said. Then the first is the current
    // turn and the queue holds just the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.root.lines().size() == 1; }, 30000));
    chat.say("next");
    QCoreApplication::processEvents();
    EXPECT_EQ(chat.bot.bridge().turns().queue().size(), 1);
    chat.bot.timers.advance(600 * 1000);
    ASSERT_TRUE(chat.sentAtLeast(2));
    EXPECT_EQ(chat.sent(), (QStringList{"Sorry, that didn't work.", "Stand-in answer to: next"}));
    // The process that hung is not used again: "next" is answered by a second one.
    EXPECT_EQ(chat.root.calls().size(), 2);
    EXPECT_EQ(TestHome::logLines("telegram: no answer"), QStringList{"telegram: no answer for 10 minutes; the turn failed"});
}

TEST(TelegramConversation, ALongAnswerStreamedInOnePieceIsSentWholeAndInOrder)
{
    // 300 kB of short lines that the engine streams as one text delta.
    QString answer;
    // Each line is 63 characters with its newline, so the loop stops at 4877 lines, 307251
    // characters. The number in front makes each line different, so a lost or swapped piece shows
    // in the comparison.
    for (int i = 0; answer.size() < 300 * 1024; ++i)
        answer += QStringLiteral("Line %1: the caf\u00e9's valve is open, the gauge reads 3.5 bar.\n").arg(i, 5, 10, QLatin1Char('0'));
    Chat chat;
    chat.root.script("live", QJsonObject{{"result", answer}});
    chat.say("hi");

    // Sent in messages of 4,000 characters, each after the one before.
    const QString reply = answer.trimmed();
    QStringList messages;
    // Trimming takes the last newline, leaving 307250 characters: 76 messages of 4000 and a last
    // one of 3250. Each character here is one UTF-16 unit, so mid() cuts where the sender does.
    for (qsizetype at = 0; at < reply.size(); at += 4000) messages << reply.mid(at, 4000);
    ASSERT_GT(messages.size(), 70);
    const auto posted = [&] { return chat.bot.peer.requestsTo("/sendMessage").size(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted() >= messages.size(); }, 120000)) << posted();
    EXPECT_EQ(chat.sent(), messages);
    EXPECT_FALSE(chat.bot.bridge().turns().current());
}
