// Group calls over a fixture group: who answers, open-floor offers, passes,
// hand-offs, the marks on members' runs, and a group deleted mid-round.
#include "CallBench.h"

#include "base/Files.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/sending/GroupTurns.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Group calls are played from greeting to closed round here, against scripted engine answers. A
// test scripts the answers, lets the greeting finish so that the call listens, then says
// something; from there each answer is awaited in real time, while finishSpeech moves the fake
// clock on and so hands the floor to the next member. What the call did is read from its state,
// its log and the marker files in the members' run folders.
const QString group = QStringLiteral("group-0000000a");

// The base constructor has already made the "chat" agent, the home in which the member "mirel"
// runs. Both people must exist before freshGroup, which dereferences the contact of each member.
// The list order counts too: Anna at place 0 and Bob at place 1 decide their voices and who is
// offered the floor first.
struct GroupBench : CallBench {
    GroupBench()
    {
        data.person("anna", DataFolder::personObject("anna", "Anna"));
        data.person("bob", DataFolder::personObject("bob", "Bob"));
        freshGroup(group, {"person:anna", "person:bob", "mirel"});
    }
    // Each member's live process answers the same to every turn.
    static QJsonObject answer(const QString& text)
    {
        return QJsonObject{{"deltas", QJsonArray{text}}, {"result", text}};
    }
    bool seen(const QString& home) const { return QFile::exists(runOf(home) + "/seen"); }
    QString runOf(const QString& home) const
    {
        const QDir runs(TestHome::dataFolder() + "/agents/" + home + "/runs");
        // With no run yet, value(0) is an empty string and the path is the runs folder itself, so
        // seen() simply stays false while a test waits. With several runs this is the first by
        // name.
        return runs.filePath(runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0));
    }
};

}  // namespace

TEST(CallGroups, ARoundAsksThePickedMemberFollowsAHandOffAndOffersTheFloorInMemberOrder)
{
    GroupBench bench;
    // Processes start in answering order: the assistant, then Anna, then Bob.
    bench.root.script("live", QJsonArray{GroupBench::answer("Good question. @anna, what do you think?"),
                                         GroupBench::answer("I'd say a walk. @alice should know."),
                                         GroupBench::answer("  [PASS]")});
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::dm(group));
    // The bench's random choice is 0, which fixes the wording. Mirel leads although listed last,
    // and is left out of the names after "with".
    EXPECT_EQ(call.said(), "Hi Ada, Mirel here, with Anna and Bob. what's up?");
    EXPECT_EQ(call.speaker(), "Mirel");
    bench.finishSpeech();
    ASSERT_EQ(call.phase(), AgentCall::Phase::listening);

    // The question mark makes for a pause of 0.6 s, so the default 1000 ms of quiet ends the turn.
    // Once the call stops listening, quiet() only moves the clock.
    bench.say("What should we do today?");
    EXPECT_TRUE(bench.callLog().contains("call: group " + group + ": mirel to answer"));
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    EXPECT_EQ(call.speaker(), "Mirel");
    EXPECT_EQ(bench.voice.callVoice(), std::nullopt) << "the assistant speaks with the default voice";

    // The assistant answers and hands the floor to Anna.
    ASSERT_TRUE(bench.waitFor([&] { return bench.seen("chat"); })) << TestHome::readLog().toStdString();
    EXPECT_EQ(call.said(), "Good question. @anna, what do you think?");
    // The floor moves on only when the spoken answer is over, so Anna becomes the speaker here and
    // not when her name arrives.
    bench.finishSpeech();
    EXPECT_EQ(call.speaker(), "Anna");
    EXPECT_EQ(bench.voice.callVoice(), "af_aoede") << "first in the group, the voice in use avoided";
    // Anna answers ("@alice" is nobody here), then Bob is offered the floor and passes.
    ASSERT_TRUE(bench.waitFor([&] { return bench.seen("person-anna"); })) << TestHome::readLog().toStdString();
    bench.finishSpeech();
    EXPECT_EQ(call.speaker(), "Bob");
    // Bob is at place 1 in the group, and the rotation skips the voice in use.
    EXPECT_EQ(bench.voice.callVoice(), "af_bella");
    // No finishSpeech is needed: a pass is not spoken, so the call returns to listening by itself.
    // The scripted pass has leading spaces and capitals on purpose.
    ASSERT_TRUE(bench.waitFor([&] { return call.phase() == AgentCall::Phase::listening; }))
        << TestHome::readLog().toStdString();
    EXPECT_TRUE(bench.callLog().contains("call: person:bob passed"));
    EXPECT_FALSE(call.speaker());
    EXPECT_FALSE(call.group()->inRound);

    // Each member spoke in its own session and home, with its own note.
    const QList<QJsonObject> lines = bench.root.lines();
    // Fatal on a mismatch, because the notes are indexed up to 2 below.
    ASSERT_EQ(lines.size(), 3);
    QStringList notes;
    for (const QJsonObject& line : bench.turnLines()) {
        // All three get the user's own words as text; what differs between members travels in the
        // note.
        EXPECT_EQ(line["text"], "What should we do today?");
        EXPECT_EQ(line["recognizer"], "Apple");
        notes << line["note"].toString();
    }
    EXPECT_TRUE(notes[0].startsWith("You're on a group voice call on the user's computer. It opened with: \"Hi Ada, Mirel here, with Anna and Bob. what's up?\"\n\n"));
    EXPECT_TRUE(notes[0].endsWith("It's your turn."));
    EXPECT_FALSE(notes[1].contains("It opened with")) << "the opening line goes to the first member only";
    EXPECT_TRUE(notes[1].endsWith("It's your turn."));
    // Only Bob is told how to pass, as he was merely offered the floor. Anna was named by the
    // assistant, so her note ends like the first one.
    EXPECT_TRUE(notes[2].endsWith("else reply with exactly [pass] and nothing else, and nobody hears you."));
    QStringList homes;
    for (const QStringList& args : bench.root.callArgs()) homes << args.value(1);
    EXPECT_EQ(homes, (QStringList{"chat", "person-anna", "person-bob"}));

    // The runs are marked as the group's: round always, group and dm for fresh members, pass for Bob.
    const QString round = call.group()->round;
    // The first pair spells out its type so that the braced ones after it can take the same. The
    // home is the folder name, the id is what the dm file holds: "person-anna" against
    // "person:anna".
    for (const auto& [home, id] : {std::pair{"chat", "mirel"}, {"person-anna", "person:anna"}, {"person-bob", "person:bob"}}) {
        const QString dir = bench.runOf(home);
        EXPECT_EQ(Files::read(dir + "/round"), (round + "\n").toUtf8()) << home;
        EXPECT_EQ(Files::read(dir + "/group"), (group + "\n").toUtf8()) << home;
        EXPECT_EQ(Files::read(dir + "/dm"), (QString(id) + "\n").toUtf8()) << home;
        // Wrapped in QString so that the text is compared and not two pointers.
        EXPECT_EQ(QFile::exists(dir + "/pass"), QString(home) == "person-bob") << home;
    }
    // A passed run is marked as seen too, although nobody heard it.
    EXPECT_TRUE(QFile::exists(bench.runOf("person-bob") + "/seen"));
}

TEST(CallGroups, AGroupDeletedWhileMembersAreQueuedClosesTheRoundAndListens)
{
    GroupBench bench;
    bench.root.script("live", GroupBench::answer("Let me ask. @anna?"));
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::dm(group));
    bench.finishSpeech();
    bench.say("Anyone free tonight?");
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    // The assistant's answer has named Anna; the group goes before she is asked.
    ASSERT_TRUE(bench.waitFor([&] { return QFile::exists(bench.runOf("chat") + "/seen"); })) << TestHome::readLog().toStdString();
    // The answer is still being spoken, so Anna is queued but not yet asked. The group has to go
    // in this gap.
    ASSERT_EQ(call.phase(), AgentCall::Phase::speaking);
    EXPECT_EQ(call.group()->queue, QStringList{"person:anna"});
    // The group leaves its traces in several places: the roster file, the entry freshGroup made
    // and the marks on the assistant's run. All are cleared before the refresh, and the assert
    // below proves that the group can no longer be found; otherwise the rest would test an
    // ordinary hand-off.
    ASSERT_TRUE(QFile::remove(TestHome::dataFolder() + "/groups/" + group + ".json"));
    GroupTurns::fresh().remove(group);
    for (const char* marker : {"/group", "/dm", "/round"}) QFile::remove(bench.runOf("chat") + marker);
    bench.store().refresh();
    ASSERT_FALSE(DirectChats::directChat(group, bench.store()));
    // The end of speech is when Anna would be asked. The call drops the queue instead and listens,
    // with its group state still there to read.
    bench.finishSpeech();
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening);
    EXPECT_FALSE(call.speaker());
    EXPECT_FALSE(call.group()->inRound);
    EXPECT_TRUE(call.group()->queue.isEmpty());
    EXPECT_EQ(bench.root.lines().size(), 1) << "Anna was never asked";
}
