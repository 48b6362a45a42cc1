// The catch-up when polling starts with a known owner: what finished while the
// program was down is posted, what still runs is kept, unanswered messages are asked again.
#include "BridgedChat.h"

#include "app/AppName.h"
#include "support/FakeProcesses.h"

#include <gtest/gtest.h>

namespace {

// One unanswered message in the form the owed file keeps it. The text must be a string: an entry
// with a number there makes the whole file count as broken.
QJsonObject typed(const QString& text)
{
    return QJsonObject{{"text", text}, {"spoken", false}, {"language", "en"}, {"recognizer", "Telegram · typed"}};
}

// Seconds since the first instant of 2001 in UTC, as the owed file keeps times.
double since2001(const QDateTime& time) { return double(time.toMSecsSinceEpoch()) / 1000.0 - 978307200.0; }

// Call it between building the chat and on(). The bridge reads this file when polling starts, not
// in load(), which the chat's constructor has already run.
void writeOwed(const QJsonObject& owed)
{
    QDir().mkpath(QFileInfo(Telegram::Bridge::owedFile()).absolutePath());
    Files::writeAtomic(Telegram::Bridge::owedFile(), QJsonDocument(owed).toJson(QJsonDocument::Compact));
}

// One line is logged for each catch-up that read its file, so an unchanged count means that none
// took place.
QStringList caughtUp() { return TestHome::logLines("telegram: caught up"); }

}  // namespace

TEST(TelegramCatchUp, UnansweredMessagesAreAskedAgainWithTheRestartNote)
{
    // sentFirst says whether the first message had already gone to the engine. Only true adds the
    // note about the restart; false and a missing key both ask the message again as it was.
    const struct {
        QJsonArray pending;
        QJsonValue sentFirst;
        QString notice;
        QString firstAsked;
    } table[] = {
        {{typed("first"), typed("second")}, true, "I restarted while answering you. Picking up your 2 messages now.",
         "(" + AppName::shown() + " restarted while you were answering this, so it may already be above. Answer it once, "
                                  "as if it just arrived:) first"},
        {{typed("only")}, QJsonValue(QJsonValue::Undefined), "I restarted while answering you. Picking up your message now.", "only"},
        {{typed("only")}, false, "I restarted while answering you. Picking up your message now.", "only"},
    };
    for (const auto& row : table) {
        BridgedChat c;
        QJsonObject owed{{"pending", row.pending}, {"waiting", QJsonObject()}, {"pullWatch", QJsonObject()}, {"pullSince", QJsonObject()}};
        // The key is left out altogether for the second row, so that row covers a file without it.
        if (!row.sentFirst.isUndefined()) owed.insert("sentFirst", row.sentFirst);
        writeOwed(owed);
        // One test home for every row: its log and engine root carry the earlier rows.
        const qsizetype logged = caughtUp().size(), asked = c.turns().size();
        c.on();
        ASSERT_TRUE(c.postedAtLeast(1));
        EXPECT_EQ(c.posts().first().value("text").toString(), row.notice);
        // Just one more turn than before, even with two messages pending: the second waits until
        // the first is answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.turns().size() == asked + 1; }, 30000));
        EXPECT_EQ(c.turns().last().value("text").toString(), row.firstAsked);
        const qsizetype count = row.pending.size();
        // The message being answered has left the queue: two pending leave one waiting, one
        // pending leaves none.
        EXPECT_EQ(c.bot.bridge().turns().queue().size(), count - 1);
        if (count == 2) {
            EXPECT_EQ(c.bot.bridge().turns().queue().first().text, "second");
        }
        // The file follows: the message being answered first, marked as sent.
        const QJsonObject now = c.owed();
        // A message stays owed until its answer is there, so the file holds the one being answered
        // as well as those in the queue.
        EXPECT_EQ(now.value("pending").toArray().size(), count);
        EXPECT_EQ(now.value("pending").toArray().first().toObject().value("text").toString(), row.firstAsked);
        // True for every row now, also for those that began with false or without the key, since
        // the first message has been sent by this point.
        EXPECT_EQ(now.value("sentFirst"), QJsonValue(true));
        EXPECT_EQ(caughtUp().mid(logged), QStringList{"telegram: caught up after a restart (0 answer(s) sent, 0 still running, " +
                                                      QString::number(count) + " message(s) asked again)"});
    }
}

TEST(TelegramCatchUp, FinishedAnswersArePostedOnceAndTheRestIsKept)
{
    BridgedChat c;
    c.data.mission("mission-news", {{"title", "News"}});
    FakeProcesses processes;
    // The run of 08:01 names this pid. With the process present the run counts as still going and
    // stays owed.
    processes.add(515151, {});
    c.data.run("chat", "20260302-080000").kind("brief").status("done").result("Quiet morning.");
    c.data.run("chat", "20260302-080100").kind("run").status("working").pid(515151);
    // The /pull was asked 0.7 s into the second its report was started in.
    c.data.run("mission-news", "20260302-082959").report("pull");
    // Run ids hold whole seconds, so this run reads as 08:30:00 although the pull was asked at
    // 08:30:00.7. It must still count as the answer, while the run of 08:29:59 is too old.
    c.data.run("mission-news", "20260302-083000").report("pull");
    // Newer than the pull's own report, but made by a satellite, so it must not be posted as the
    // mission's answer.
    c.data.run("mission-news", "20260302-083100").report("pull").satellite("scout");
    const QDateTime asked(QDate(2026, 3, 2), QTime(8, 30, 0, 700));
    // Four cases at once: a finished run, a running one, an id without a run, and a watched pull
    // whose mission does not exist.
    writeOwed({{"pending", QJsonArray()},
               {"waiting", QJsonObject{{"20260302-080000", "📰 Brief"}, {"20260302-080100", "📌 Chat"}, {"20260302-070000", "📌 Gone"}}},
               {"pullWatch", QJsonObject{{"mission-news", "Pull"}, {"mission-gone", "Pull"}}},
               {"pullSince", QJsonObject{{"mission-news", since2001(asked)}, {"mission-gone", since2001(asked)}}}});
    c.on();
    const QList<QJsonObject> posted = c.settle();
    // Builds the exact message expected. Rating buttons are added only when a run id is given: the
    // pull's report has them, the brief does not.
    const auto post = [](const QString& text, const std::optional<QString>& rate) {
        QJsonObject o{{"chat_id", 111}, {"text", text}, {"disable_web_page_preview", true}};
        if (rate) o.insert("reply_markup", Telegram::BotApi::rateButtons(*rate, std::nullopt));
        return o;
    };
    // The posts are looked up by content because their order is not part of what is tested.
    EXPECT_EQ(posted.size(), 2);
    EXPECT_TRUE(posted.contains(post("📰 Brief\n\nQuiet morning.\n", std::nullopt)));
    EXPECT_TRUE(posted.contains(post("📌 News · pull\n\nReport 20260302-083000\n", QString("20260302-083000"))));
    // The two sent are the brief and the pull's report, and the one running is the chat run. The
    // watched pull of mission-gone is kept but not counted.
    EXPECT_EQ(caughtUp(), QStringList{"telegram: caught up after a restart (2 answer(s) sent, 1 still running, 0 message(s) asked again)"});
    const QJsonObject owed = c.owed();
    // The run that does not exist is dropped without a post, so it cannot stay owed forever.
    EXPECT_EQ(owed.value("waiting").toObject(), (QJsonObject{{"20260302-080100", "📌 Chat"}}));
    // A pull's watch and its time go together: both entries of mission-news are removed, both of
    // mission-gone stay.
    EXPECT_EQ(owed.value("pullWatch").toObject(), (QJsonObject{{"mission-gone", "Pull"}}));
    EXPECT_EQ(owed.value("pullSince").toObject().keys(), QStringList{"mission-gone"});
    EXPECT_EQ(owed.value("pending").toArray(), QJsonArray());
}

TEST(TelegramCatchUp, OnlyAPullTimeLeftRemovesTheFileAndABrokenFileIsLeftAlone)
{
    {
        // The inner block ends this chat and its bridge before the broken files are written to the
        // same path.
        BridgedChat c;
        c.data.mission("mission-news", {{"title", "News"}});
        // A time without a matching watch is owed to nobody, so nothing is left to keep and the
        // file goes.
        writeOwed({{"pending", QJsonArray()}, {"waiting", QJsonObject()}, {"pullWatch", QJsonObject()},
                   {"pullSince", QJsonObject{{"mission-news", 700000000.0}}}});
        c.on();
        // Checked straight after on(), without waiting: the catch-up settles the file before on()
        // returns.
        EXPECT_FALSE(QFile::exists(Telegram::Bridge::owedFile()));
        EXPECT_EQ(caughtUp(), QStringList{"telegram: caught up after a restart (0 answer(s) sent, 0 still running, 0 message(s) asked again)"});
        EXPECT_TRUE(c.settle().isEmpty());
    }
    const qsizetype logged = caughtUp().size();
    // Three ways to be broken: two of the four keys missing, no JSON at all, and a message whose
    // text is a number.
    for (const QByteArray& broken : {QByteArray("{\"pending\":[],\"waiting\":{}}"), QByteArray("not json"),
                                     QByteArray(R"({"pending":[{"text":1}],"waiting":{},"pullWatch":{},"pullSince":{}})")}) {
        BridgedChat c;
        Files::writeAtomic(Telegram::Bridge::owedFile(), broken);
        c.on();
        EXPECT_EQ(caughtUp().size(), logged);
        // The bytes must be untouched: writing an empty state over an unreadable file would lose
        // whatever was owed in it.
        EXPECT_EQ(Files::read(Telegram::Bridge::owedFile()), std::optional<QByteArray>(broken));
    }
}
