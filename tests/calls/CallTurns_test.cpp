// A call's turns: the greeting, the microphone feeding recognition, turn ends
// by silence, the turn line to the engine, spoken replies, cutting in, and a
// turn the engine never answers.
#include "CallBench.h"

#include "base/Files.h"
#include "base/Proc.h"
#include "platform/Defaults.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "voice/LiveSession.h"

#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Speaks the text into a WAV file in the test's home folder with espeak-ng, which must be
// installed, and blocks until the program has finished. An ASSERT cannot be used in a function
// that returns a value, so a failure is only recorded and the path is returned all the same; the
// caller's ASSERT on playFile() is what stops the test.
QString spokenFile(const QString& name, const QString& text)
{
    const QString path = TestHome::path() + "/" + name;
    const ProcResult r = QCoro::waitFor(Proc::run("espeak-ng", {"-v", "en-us", "-s", "150", "-w", path, text}));
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return path;
}

// Runs of the assistant's agent that the call has marked read.
int seenRuns()
{
    // A folder that does not exist lists as empty and gives 0, so the count can be polled before
    // the first run has been written. The tests wait on it to know that an answer has come
    // through: 1 after the first turn, 2 after the second.
    const QDir runs(TestHome::dataFolder() + "/agents/chat/runs");
    int n = 0;
    for (const QString& run : runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(runs.filePath(run + "/seen"))) ++n;
    return n;
}

}  // namespace

TEST(CallTurns, TheGreetingFollowsTheHourAndTheNameOfTheAccount)
{
    CallBench bench;
    bench.answer = 4;  // "Hey" and the question of the hour
    AgentCall& call = bench.make();
    // The times sit on both sides of each change: 4:59 is still night and 5:00 morning, 11:59
    // morning and 12:00 afternoon, 17:59 afternoon and 18:00 evening.
    const struct {
        QTime time;
        const char* greeting;
    } cases[] = {
        {QTime(4, 59), "Hey Ada, you're up late. What's going on?"},
        {QTime(5, 0), "Hey Ada, good morning. What's up?"},
        {QTime(11, 59), "Hey Ada, good morning. What's up?"},
        {QTime(12, 0), "Hey Ada, how's your afternoon?"},
        {QTime(17, 59), "Hey Ada, how's your afternoon?"},
        {QTime(18, 0), "Hey Ada, how was your day?"},
    };
    for (const auto& c : cases) {
        // The clock has to be set before the call starts, because the greeting is chosen from the
        // hour at that moment.
        bench.clock.set(QDateTime(QDate(2026, 11, 3), c.time));
        bench.startAndGreet(ChatID::mirel());
        EXPECT_EQ(call.said(), c.greeting);
        EXPECT_EQ(call.greeted(), c.greeting);
        EXPECT_EQ(call.phase(), AgentCall::Phase::speaking);
        EXPECT_EQ(bench.callLog().last(), QString("call: greeting: ") + c.greeting);
        EXPECT_EQ(bench.synth.spoken.last().text, c.greeting);
        // Each round needs a call of its own, so this one ends before the next is started on the
        // same object.
        call.end();
    }
    // With this account in place before the start, the greeting leaves the name out altogether,
    // comma included, and does not leave a gap where it would stand.
    FakeUserAccount nameless("");
    bench.answer = 0;
    bench.startAndGreet(ChatID::mirel());
    EXPECT_EQ(call.said(), "Hi, what's up?");
}

TEST(CallTurns, ATurnFromTheMicrophoneGoesToTheEngineAndItsAnswerIsSpoken)
{
    CallBench bench;
    // One answer for each of the two turns. In {Dava|ee-VAHN} the part before the bar is what
    // said() shows. The two deltas of the first answer are joined as they come, so the space
    // between the sentences has to be in the first one.
    bench.root.script("live", QJsonArray{QJsonObject{{"deltas", QJsonArray{"It's {Dava|ee-VAHN} time. ", "Nine o'clock."}}},
                                         QJsonObject{{"deltas", QJsonArray{"Sure."}}}});
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    ASSERT_TRUE(call.tapped());
    EXPECT_EQ(bench.microphone.streams(), 1);
    EXPECT_EQ(call.phase(), AgentCall::Phase::speaking);
    bench.finishSpeech();
    ASSERT_EQ(call.phase(), AgentCall::Phase::listening);
    ASSERT_FALSE(bench.recognizer.tasks.isEmpty());
    // Kept because the turn's end replaces the current recognition, and the test checks below that
    // this very one is over.
    const auto task = bench.recognizer.tasks.last();
    EXPECT_TRUE(task->fed);
    EXPECT_TRUE(task->request.punctuation);
    // Only the first five hints are compared, in their order; the list may go on after them.
    EXPECT_EQ(task->request.contextualStrings.mid(0, 5), (QStringList{"Claude", "Anthropic", "Quindle", "Mirel", "Mirel"}));

    // Real speech through the microphone reaches the recognition, and its level the call.
    ASSERT_TRUE(bench.microphone.playFile(spokenFile("turn.wav", "what time is it")));
    EXPECT_GT(task->frames, 16000);
    // Lets the event loop handle what playing the file has posted before the level is read.
    QCoreApplication::processEvents();
    EXPECT_GT(call.peak(), 0.01f);
    const QDateTime spokeAt = bench.clock.now();
    // The recogniser is a fake and makes no words out of the audio above, which only proves that
    // sound is fed to it. The words are reported by hand.
    bench.recognizer.report("What time is it?", false);
    EXPECT_EQ(call.heard(), "What time is it?");
    // The end of the turn is boxed in: still listening after 500 ms, thinking after 200 more. The
    // pause it measured must then lie between 0.549 and 0.651 s.
    bench.quiet(500);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening) << "0.6 s after a question";
    bench.quiet(200);
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    EXPECT_FALSE(task->alive) << "the turn's recognition is over";
    EXPECT_EQ(call.turns(), 1);
    EXPECT_EQ(call.timing()->words, 4);
    EXPECT_NEAR(call.timing()->pause, 0.6, 0.051);
    EXPECT_TRUE(bench.callLog().last().startsWith("call: turn 1, you said 4 words; paused 0.6 s (room 0.0"));
    Q_UNUSED(spokeAt);

    // One line to the engine, with the opening line in its note.
    ASSERT_TRUE(bench.waitFor([&] { return seenRuns() == 1; })) << TestHome::readLog().toStdString();
    QList<QJsonObject> lines = bench.turnLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["text"], "What time is it?");
    EXPECT_EQ(lines[0]["language"], "en");
    EXPECT_EQ(lines[0]["recognizer"], "Apple");
    EXPECT_EQ(lines[0]["note"], "You're on a voice call on the user's computer. You opened it by saying: \"Hi Ada, what's up?\"");
    // The opening line has been handed to the first turn and is gone from the call, which is why
    // the second turn below has no note.
    EXPECT_FALSE(call.greeted());

    // The answer is shown without its markup and spoken with it.
    EXPECT_EQ(call.phase(), AgentCall::Phase::speaking);
    EXPECT_EQ(call.said(), "It's Dava time. Nine o'clock.");
    EXPECT_TRUE(call.timing()->firstWord);
    // Letting two polls of the speech go by must not end the reply: the voice has not finished
    // yet, and only finishSpeech() brings the call back to listening.
    bench.timers.advance(CallReplies::speechPollMs * 2);
    EXPECT_EQ(call.phase(), AgentCall::Phase::speaking);
    bench.finishSpeech();
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening);
    EXPECT_TRUE(bench.callLog().last().startsWith("call: turn 1: first word ")) << bench.callLog().last().toStdString();
    EXPECT_TRUE(bench.callLog().last().contains(", first sound \u2013, done ")) << "no Kokoro: no first sound";

    // The second turn carries no note.
    bench.say("And tomorrow?");
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    ASSERT_TRUE(bench.waitFor([&] { return seenRuns() == 2; }));
    lines = bench.turnLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines[1].contains("note"));
    bench.finishSpeech();
    call.end();
    EXPECT_EQ(bench.microphone.streams(), 0);
    EXPECT_TRUE(bench.callLog().last().endsWith(", 2 turns")) << bench.callLog().last().toStdString();
}

TEST(CallTurns, OneTurnEndsTheLogWithTurn)
{
    CallBench bench;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    bench.finishSpeech();
    bench.say("Hello there");
    // The turn counts as soon as the user's words are sent off. No answer is waited for, and the
    // call's last log line still includes it.
    EXPECT_EQ(call.turns(), 1);
    call.end();
    // Matching up to the very end of the line is what rules out "1 turns".
    EXPECT_TRUE(bench.callLog().last().endsWith(" s, 1 turn")) << bench.callLog().last().toStdString();
}

TEST(CallTurns, StaleRecognitionsAndMutedInputChangeNothing)
{
    CallBench bench;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    bench.finishSpeech();
    const auto first = bench.recognizer.tasks.last();
    bench.recognizer.report("", true);  // an empty final result listens afresh
    ASSERT_NE(bench.recognizer.tasks.last(), first);
    first->alive = true;  // as if its result were still on its way
    // Reports to the old recognition by name, not to the current one as the bench's usual report()
    // does. Its words must not reach heard(), although the same call is still listening.
    FakeSpeechRecognizer::report(first, "old words", false);
    EXPECT_EQ(call.heard(), "");

    call.setMuted(true);
    bench.recognizer.report("muted words", false);
    EXPECT_EQ(call.heard(), "");
    call.setMuted(false);
    bench.recognizer.report("   ", false);
    bench.quiet(5000);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening) << "blank words end no turn";

    // Mid-thought keeps the turn open for 2 s of quiet.
    bench.say("I want to go to the park and", 1900);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening);
    call.setMuted(true);
    bench.quiet(1000);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening) << "no turn ends while muted";
    // No new words are reported after unmuting, yet the turn ends on the old ones. So setMuted()
    // keeps what was heard, while toggleMute() clears it.
    call.setMuted(false);
    bench.quiet(100);
    EXPECT_EQ(call.phase(), AgentCall::Phase::thinking);
}

TEST(CallTurns, AMicrophoneThatStallsEndsNoTurnOnlyHeardQuietDoes)
{
    CallBench bench;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    bench.finishSpeech();
    bench.sound();
    bench.recognizer.report("Tell me about", false);
    // No audio at all for a while (a sound server starved of time): not the user's pause.
    bench.timers.advance(5000);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening) << "ended on a stall, heard " << call.heard().toStdString();
    // The audio comes back with the rest of the sentence.
    bench.say("Tell me about the train to town.", 500);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening) << "0.6 s after a full stop";
    bench.quiet(200);
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    ASSERT_TRUE(bench.waitFor([&] { return bench.turnLines().size() == 1; }));
    EXPECT_EQ(bench.turnLines()[0]["text"], "Tell me about the train to town.");
}

TEST(CallTurns, ATurnWaitsForTheRecognizerToCatchUpAndKeepsItsLastWords)
{
    CallBench bench;
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    bench.finishSpeech();
    const auto task = bench.recognizer.tasks.last();
    // A busy computer: the user has finished, but the recogniser still has seconds of their audio to decode.
    task->backlog = 3.0;
    bench.say("Tell me about", 5000);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening) << "ended with audio undecoded, heard " << call.heard().toStdString();
    // It catches up with the rest of the sentence.
    task->backlog = 0.05;
    // New words start the pause again, so the 5 s of quiet before them are not counted: the call
    // still listens after 300 ms and the turn ends within the next 200.
    bench.recognizer.report("Tell me about the train to town.", false);
    bench.quiet(300);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening) << "the new words are counted from now";
    bench.quiet(200);
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    // Tell, me, about, the, train, to, town: the count is taken from the late report, not from the
    // three words heard first.
    EXPECT_EQ(call.timing()->words, 7);
    ASSERT_TRUE(bench.waitFor([&] { return bench.turnLines().size() == 1; }));
    EXPECT_EQ(bench.turnLines()[0]["text"], "Tell me about the train to town.");
}

TEST(CallTurns, ATurnTheEngineNeverAnswersFailsAfterTwoMinutes)
{
    CallBench bench;
    // The scripted delay keeps the answer away for the whole test, so only the limit can end the
    // turn.
    bench.root.script("live", QJsonObject{{"delay", 3600}});
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    bench.finishSpeech();
    bench.say("Are you there?");
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    // Stops one second short of the limit, and the next step crosses it. Unlike the pause that
    // ends a user's turn, this limit runs on the timers and needs no audio.
    bench.timers.advance(CallReplies::turnLimitMs - 1000);
    EXPECT_EQ(call.phase(), AgentCall::Phase::thinking);
    bench.timers.advance(1000);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening);
    EXPECT_TRUE(bench.callLog().contains("call: the turn failed"));
    EXPECT_EQ(call.heard(), "") << "a fresh turn";
}

TEST(CallTurns, OneWordsAndEchoesDoNotCutInButRealWordsDo)
{
    CallBench bench;
    Defaults::shared().setBool("call.bargeIn", true);
    bench.root.script("live", QJsonObject{{"deltas", QJsonArray{"The weather today is sunny and warm."}}});
    AgentCall& call = bench.make();
    bench.startAndGreet(ChatID::mirel());
    EXPECT_TRUE(bench.callLog().contains("call: no echo cancellation: none offered"));
    bench.finishSpeech();
    bench.say("How is the weather?");
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    // The recognition that runs once the user's turn has ended listens for a cut-in and asks for
    // no punctuation. It is kept to check later whether it is still the current one.
    const auto barge = bench.recognizer.tasks.last();
    EXPECT_FALSE(barge->request.punctuation);
    ASSERT_TRUE(bench.waitFor([&] { return seenRuns() == 1; }));
    ASSERT_EQ(call.phase(), AgentCall::Phase::speaking);

    bench.recognizer.report("yes", false);
    // All four words occur in "The weather today is sunny and warm.", though in another order, so
    // they are taken for the call's own voice coming back through the microphone.
    bench.recognizer.report("sunny and warm today", false);
    EXPECT_EQ(call.phase(), AgentCall::Phase::speaking) << "a word, then an echo";
    bench.recognizer.report("yes", true);
    EXPECT_NE(bench.recognizer.tasks.last(), barge) << "a final non-barge-in listens afresh";

    // Two words, neither of them in the answer: enough to stop the reply. They are kept as the
    // beginning of the user's next turn.
    bench.recognizer.report("wait stop", false);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening);
    EXPECT_EQ(call.heard(), "wait stop");
    EXPECT_TRUE(bench.callLog().contains("call: you cut in (\"wait stop\") while speaking"));
    // The note waits here until the next turn takes it along. In this case the part quoted as
    // heard is the entire answer.
    EXPECT_EQ(call.cutNotes().value("solo"),
              "The user cut you off. They only heard this much of your last answer: \"The weather today is sunny and "
              "warm.\". Don't assume they heard the rest.");

    // The same recognition carries the user's turn on; its note goes with it.
    bench.recognizer.report("wait stop, what about tomorrow?", true);
    ASSERT_EQ(call.phase(), AgentCall::Phase::thinking);
    EXPECT_TRUE(call.cutNotes().isEmpty());

    // Cutting in while it still thinks (before the answer can arrive): nothing was heard.
    bench.recognizer.report("never mind that", false);
    EXPECT_EQ(call.cutNotes().value("solo"),
              "The user cut in before you said anything; they didn't hear your last answer.");
    EXPECT_TRUE(bench.callLog().contains("call: you cut in (\"never mind that\") while thinking"));
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening);
    EXPECT_EQ(call.heard(), "never mind that");
    // The second turn did reach the engine although it was cut short. Its note tells of the first
    // cut-in; the note about the second is still waiting for a turn to carry it.
    ASSERT_TRUE(bench.waitFor([&] { return bench.turnLines().size() == 2; }));
    EXPECT_EQ(bench.turnLines()[1]["note"].toString(),
              "The user cut you off. They only heard this much of your last answer: \"The weather today is sunny and "
              "warm.\". Don't assume they heard the rest.");
}
