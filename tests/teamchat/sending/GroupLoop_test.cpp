// Group rounds against the stand-in engine: members answer one at a time with
// the same round id, replies hand the turn on with @Name up to the limit, and a
// member whose run cannot start is skipped.
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeProcesses.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/sending/GroupTurns.h"
#include "teamchat/TeamChat.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString group = QStringLiteral("group-0000000a");

struct Loop {
    Loop()
    {
        Defaults::shared().setText("model.agents", "opus");
        data.person("anna", DataFolder::personObject("anna", "Anna"));
        data.person("bob", DataFolder::personObject("bob", "Bob"));
        data.agent("chat");
        EXPECT_TRUE(GroupRoster::saveRoster(group, {"person:anna", "person:bob", "mirel"}));
        // Runs stay "working" under a live engine process until the test ends them.
        engine.add(enginePid, {});
        // "follow" names a run by its id alone, so ids differ across agents too.
        QJsonArray runs;
        for (const char* id : {"20260310-090001", "20260310-090002", "20260310-090003", "20260310-090004"})
            runs << working(QJsonObject{{"session", "s-1"}, {"id", id}});
        root.script("run", runs);
        root.script("follow", working());
        store = &data.store();
        // A group just made: the store shows none of its runs yet.
        QList<TeamContact> members;
        QList<Conversation> convs;
        for (const QString id : {"person:anna", "person:bob", "mirel"}) {
            members << *Contacts::contact(id, *store);
            convs << Conversation{"pending-" + group + "-" + id, {}};
        }
        chat = DirectChat{group, members, convs};
        GroupTurns::fresh().insert(group, chat);
    }

    // Waits (on events) until the engine has been called `n` times and the
    // round has taken in what the last call gave back.
    bool calledTimes(int n)
    {
        return QTest::qWaitFor([&] {
            const auto round = GroupTurns::active().constFind(group);
            if (root.calls().size() < n) return false;
            if (round == GroupTurns::active().constEnd()) return true;
            if (!round->current) return false;
            // The store shows a new run folder at one of its refreshes.
            for (const Run& r : store->runs().value(round->agent))
                if (r.id == *round->current) return true;
            store->refresh();
            return false;
        }, 20000);
    }
    Run current() const
    {
        const GroupTurns::Turns turns = GroupTurns::active().value(group);
        const QString id = turns.current.value_or(QString());
        for (const Run& r : store->runs().value(turns.agent))
            if (r.id == id) return r;
        QStringList ids;
        for (const Run& r : store->runs().value(turns.agent)) ids << r.id;
        ADD_FAILURE() << "no current run " << id.toStdString() << " of " << turns.agent.toStdString() << ": " << ids.join(",").toStdString();
        return {};
    }
    // The member's run ends with this reply; the store notices.
    void finish(const QString& reply, const QString& status = "done")
    {
        const Run run = current();
        ASSERT_TRUE(Files::writeAtomic(run.dir() + "/result.md", reply.toUtf8()));
        ASSERT_TRUE(Files::writeAtomic(run.dir() + "/status", (status + "\n").toUtf8()));
        store->refresh();
    }
    static QJsonObject working(QJsonObject answer = {})
    {
        answer.insert("status", "working");
        answer.insert("files", QJsonObject{{"pid", QString::number(enginePid)}});
        return answer;
    }
    QStringList args(int call) const { return root.callArgs().value(call); }

    static constexpr qint64 enginePid = 424242;
    FakeProcesses engine;
    EngineRoot root;
    ChatData data;
    AgentStore* store = nullptr;
    DirectChat chat;
};

// The arguments with the temporary context file's path left out.
QStringList withoutContext(QStringList args)
{
    const qsizetype at = args.indexOf("--context");
    if (at >= 0) args.remove(at, 2);
    return args;
}

}  // namespace

TEST(GroupLoop, MembersAnswerInTurnAndHandOffsJumpTheQueueUpToTheLimit)
{
    Loop f;
    const QString text = "@anna and @bob, thoughts?";
    GroupTurns::send(text, f.chat, std::nullopt, std::nullopt, *f.store);
    EXPECT_TRUE(TestHome::readLog().contains("group group-0000000a: Anna, Bob to answer\n"));
    ASSERT_TRUE(GroupTurns::busy(group));
    const QString round = GroupTurns::active().value(group).round;
    EXPECT_TRUE(QRegularExpression("^round-[0-9a-f]{8}$").match(round).hasMatch()) << round.toStdString();

    // Anna first, as a new run of her agent, with the group's markers.
    ASSERT_TRUE(f.calledTimes(1));
    EXPECT_EQ(withoutContext(f.args(0)),
              (QStringList{"run", "person-anna", text, "--person", "anna", "--round", round, "--model", "opus", "--kind", "dm"}));
    const QString context = f.root.calls().at(0).value("context").toString();
    EXPECT_TRUE(context.endsWith("\n\n---\n\nThis is a group chat between the user, you (Anna) and Bob, Mirel. It's your turn: "
                                 "answer for yourself only, briefly, like a chat. Don't repeat what others said. To pass "
                                 "the turn to another member, end with @Name and your question to them."))
        << context.toStdString();
    const ::Run anna = f.current();
    EXPECT_EQ(Files::read(anna.dir() + "/group"), group.toUtf8() + "\n");
    EXPECT_EQ(Files::read(anna.dir() + "/dm"), QByteArray("person:anna\n"));
    // The new group is selected once its first run has started.
    EXPECT_FALSE(GroupTurns::fresh().contains(group));
    EXPECT_EQ(TeamChat::state().selected(), ChatID::dm(group));
    TeamChat::state().open(ChatID::mirel());

    // Bob waits while Anna works. Anna hands over to the assistant, who was not picked.
    f.store->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.root.calls().size(), 1);
    f.finish("Good question. @Mirel what do you think?");
    ASSERT_TRUE(f.calledTimes(2));
    EXPECT_EQ(withoutContext(f.args(1)), (QStringList{"run", "chat", text, "--round", round, "--model", "opus", "--kind", "dm"}));
    EXPECT_EQ(GroupTurns::active().value(group).handoffs, 1);
    EXPECT_EQ(GroupTurns::active().value(group).queue, QStringList{"person:bob"});
    EXPECT_NE(TeamChat::state().selected(), ChatID::dm(group));  // later runs do not select again

    // A reply naming a member still queued, and the speaker, changes nothing...
    f.finish("@mirel here. @bob, your turn soon, and @anna again.");
    // ...but Anna is not queued: she answers again, following her earlier session.
    ASSERT_TRUE(f.calledTimes(3));
    EXPECT_EQ(withoutContext(f.args(2)), (QStringList{"follow", anna.id, text, "--person", "anna", "--round", round, "--model", "opus"}));
    EXPECT_EQ(GroupTurns::active().value(group).handoffs, 2);

    // After two hand-offs a third @Name is a plain answer: Bob, as picked.
    f.finish("Over to @mirel once more.");
    ASSERT_TRUE(f.calledTimes(4));
    EXPECT_EQ(f.args(3).mid(0, 2), (QStringList{"run", "person-bob"}));
    EXPECT_TRUE(f.args(3).contains(round));
    EXPECT_TRUE(GroupTurns::active().value(group).queue.isEmpty());

    // A run that died gives no hand-off; the round ends with the queue.
    f.finish("@anna", "died");
    EXPECT_TRUE(QTest::qWaitFor([] { return !GroupTurns::busy(group); }, 20000));
    EXPECT_EQ(f.root.calls().size(), 4);
}

TEST(GroupLoop, AMemberWhoseRunCannotStartIsSkippedAndTheRoundEnds)
{
    Loop f;
    f.root.script("run", QJsonArray{QJsonObject{{"folder", false}, {"exit", 1}, {"stdout", ""}},
                                    Loop::working()});
    GroupTurns::send("@anna @bob", f.chat, QByteArray("\x89PNG"), QString("notes.txt:\nhello"), *f.store);
    ASSERT_TRUE(f.calledTimes(2));
    EXPECT_TRUE(TestHome::readLog().contains("group group-0000000a: Anna's run did not start; skipped\n"))
        << TestHome::readLog().toStdString();
    // The picture comes before the context, whose last part is the attachment.
    const QStringList bob = f.args(1);
    EXPECT_EQ(bob.mid(0, 2), (QStringList{"run", "person-bob"}));
    ASSERT_GE(bob.indexOf("--image"), 0);
    EXPECT_LT(bob.indexOf("--image"), bob.indexOf("--context"));
    EXPECT_TRUE(f.root.calls().at(1).value("context").toString().endsWith("\n\n---\n\nnotes.txt:\nhello"));
    EXPECT_TRUE(GroupTurns::busy(group));
    f.finish("done here");
    EXPECT_TRUE(QTest::qWaitFor([] { return !GroupTurns::busy(group); }, 20000));
}

TEST(GroupLoop, ANewMessageReplacesTheRoundAndDropsWhoWasWaiting)
{
    Loop f;
    GroupTurns::send("@anna @bob", f.chat, std::nullopt, std::nullopt, *f.store);
    ASSERT_TRUE(f.calledTimes(1));
    const ::Run anna = f.current();
    const QString first = GroupTurns::active().value(group).round;

    GroupTurns::send("@bob only", f.chat, std::nullopt, std::nullopt, *f.store);
    EXPECT_TRUE(TestHome::readLog().contains("group group-0000000a: a new message; 1 still to answer are dropped\n"));
    ASSERT_TRUE(f.calledTimes(2));
    EXPECT_EQ(f.args(1).mid(0, 2), (QStringList{"run", "person-bob"}));
    EXPECT_NE(GroupTurns::active().value(group).round, first);
    EXPECT_EQ(GroupTurns::active().value(group).agent, "person-bob");  // run ids repeat across agents

    // The old run's end is no longer followed.
    ASSERT_TRUE(Files::writeAtomic(anna.dir() + "/result.md", "@mirel"));
    ASSERT_TRUE(Files::writeAtomic(anna.dir() + "/status", "done\n"));
    f.store->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.root.calls().size(), 2);
    EXPECT_TRUE(GroupTurns::busy(group));
}
