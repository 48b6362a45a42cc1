/*
 * Checks a dictation from the start of listening to the delivery of its text. Starting asks for
 * permission, and only a granted answer opens a recognition; partial results then update the heard
 * text. Finishing ends the audio but keeps listening on until a final result or an 800 ms timer
 * delivers the text, whichever comes first. Most tests drive this by hand with a fake recognizer
 * and timers that fire on request, so no real time passes. The last one uses the real recognizer
 * on synthesised speech.
 */
#include "voice/VoiceDictation.h"

#include "voice/ManualDelays.h"
#include "voice/Pronounce.h"
#include "base/Proc.h"
#include "support/FakeMicrophone.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/QtPrinting.h"
#include "support/LogLines.h"
#include "support/TestHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One dictation with its surroundings under the test's control. The order of the members matters:
// `voice` is built from the recognizer and the delays, so they must be declared before it and are
// destroyed after it.
struct Dictation {
    FakeSpeechRecognizer recognizer;
    ManualDelays delays;
    VoiceDictation voice{recognizer, delays.delay()};
    QStringList delivered;

    // The tag shows which finish call a text was delivered to. The callback holds `this`, so it
    // must not outlive the Dictation.
    std::function<void(const QString&)> collect(const QString& tag = {})
    {
        return [this, tag](const QString& text) { delivered << tag + text; };
    }
    // Starts a dictation and lets the user grant both permissions.
    void hearing()
    {
        // The order is fixed: the recognizer can only answer a request that startListening has
        // already made.
        voice.startListening();
        recognizer.answerPermissions(true);
    }
};

}  // namespace

TEST(VoiceDictation, DeliversTheLastPartialWhenTheRecogniserNeverFinishes)
{
    Dictation d;
    QSignalSpy heard(&d.voice, &VoiceDictation::heardChanged);
    d.hearing();
    ASSERT_TRUE(d.voice.listening());
    ASSERT_EQ(d.recognizer.tasks.size(), 1);
    // Kept here because its flags are read again after the delivery, when the recognition is over.
    const auto task = d.recognizer.tasks.first();
    EXPECT_TRUE(task->request.partialResults);
    EXPECT_TRUE(task->request.punctuation);
    EXPECT_TRUE(task->request.onDevice);
    EXPECT_EQ(task->request.contextualStrings, Pronounce::vocabulary());

    d.recognizer.report(QString("hello"), false);
    d.recognizer.report(QString("hello there"), false);
    EXPECT_EQ(d.voice.heard(), "hello there");
    EXPECT_EQ(heard.size(), 2);

    d.voice.finishListening(d.collect());
    // Finishing ends the audio at once but not the dictation: last words may still be on their
    // way, so nothing is delivered yet.
    EXPECT_TRUE(task->ended);
    EXPECT_TRUE(d.voice.listening());
    EXPECT_TRUE(d.delivered.isEmpty());
    ASSERT_EQ(d.delays.pending.size(), 1);
    EXPECT_EQ(d.delays.pending.first()->ms, 800);

    d.delays.fireAll();
    EXPECT_EQ(d.delivered, QStringList{"hello there"});
    EXPECT_FALSE(d.voice.listening());
    EXPECT_FALSE(task->alive);  // the recognition is cancelled with the delivery
    EXPECT_EQ(TestHome::logLines("dictation:"), QStringList{"dictation: 2 words"});
}

TEST(VoiceDictation, AFinalResultDeliversAtOnceAndTheTimerThenDoesNothing)
{
    Dictation d;
    d.hearing();
    d.recognizer.report(QString("send the"), false);
    d.voice.finishListening(d.collect());
    d.recognizer.report(QString("send the report"), true);
    EXPECT_EQ(d.delivered, QStringList{"send the report"});
    EXPECT_FALSE(d.voice.listening());

    // The timer from the finish is still pending after the final result. Firing it must neither
    // deliver a second time nor write a second log line.
    d.delays.fireAll();
    EXPECT_EQ(d.delivered, QStringList{"send the report"});
    EXPECT_EQ(TestHome::logLines("dictation:"), QStringList{"dictation: 3 words"});
}

TEST(VoiceDictation, ASecondFinishReplacesTheWaitingCallback)
{
    Dictation d;
    d.hearing();
    d.recognizer.report(QString("good morning"), false);
    d.voice.finishListening(d.collect("first:"));
    d.voice.finishListening(d.collect("second:"));
    // Only the latest callback gets the text. The first is dropped without a call, and the log
    // shows a single delivery.
    d.delays.fireAll();
    EXPECT_EQ(d.delivered, QStringList{"second:good morning"});
    EXPECT_EQ(TestHome::logLines("dictation:").size(), 1);
}

// Only the ends are trimmed. "hello   world" keeps its three inner spaces, and the empty parts
// between them are not counted, which leaves 2 words.
TEST(VoiceDictation, TheTextIsTrimmedAndItsWordsCountedAtSingleSpaces)
{
    struct Case { QString heard; QString text; QString line; } cases[] = {
        {"  hello   world  ", "hello   world", "dictation: 2 words"},
        {"", "", "dictation: 0 words"},
        {" \n one two three\n", "one two three", "dictation: 3 words"},
        {"word", "word", "dictation: 1 words"},
    };
    for (const Case& c : cases) {
        // Each round needs a fresh log, as the check below compares all dictation lines in it with
        // exactly one.
        TestHome::resetProcessState();
        QFile::remove(TestHome::logPath());
        Dictation d;
        d.hearing();
        if (!c.heard.isEmpty()) d.recognizer.report(c.heard, false);
        d.voice.finishListening(d.collect());
        d.delays.fireAll();
        // For the silent case this expects one empty string, not an empty list: the callback is
        // called even when nothing was heard.
        EXPECT_EQ(d.delivered, QStringList{c.text}) << c.heard.toStdString();
        EXPECT_EQ(TestHome::logLines("dictation:"), QStringList{c.line}) << c.heard.toStdString();
    }
}

TEST(VoiceDictation, StartingTwiceOrFinishingWhenIdleChangesNothing)
{
    Dictation d;
    // With no dictation running, the callback is neither called nor kept, and no timer is started.
    d.voice.finishListening(d.collect());
    EXPECT_TRUE(d.delays.pending.isEmpty());
    EXPECT_FALSE(d.voice.listening());

    d.hearing();
    d.recognizer.report(QString("keep this"), false);
    d.voice.startListening();
    EXPECT_EQ(d.voice.heard(), "keep this");
    EXPECT_EQ(d.recognizer.permissionAsks, 1);
    EXPECT_EQ(d.recognizer.tasks.size(), 1);

    d.voice.finishListening(d.collect());
    d.delays.fireAll();
    // The text has already been delivered, so this callback must get nothing, not the old words
    // again.
    d.voice.finishListening(d.collect("late:"));
    d.delays.fireAll();
    EXPECT_EQ(d.delivered, QStringList{"keep this"});
}

TEST(VoiceDictation, ARecogniserErrorWhileSpeakingKeepsTheTextUntilTheFinish)
{
    Dictation d;
    d.hearing();
    d.recognizer.report(QString("half a sentence"), false);
    // No text together with the final flag is how the recognizer reports an error. Nobody has
    // asked for the text yet, so the words heard so far must survive it.
    d.recognizer.report(std::nullopt, true);
    EXPECT_TRUE(d.voice.listening());
    EXPECT_EQ(d.voice.heard(), "half a sentence");
    EXPECT_TRUE(d.delivered.isEmpty());

    d.voice.finishListening(d.collect());
    // The failed recognition sends no more results, so here the timer alone brings the text out.
    d.delays.fireAll();
    EXPECT_EQ(d.delivered, QStringList{"half a sentence"});
}

TEST(VoiceDictation, ARefusedPermissionEndsTheDictationWithoutAudio)
{
    Dictation d;
    QSignalSpy listening(&d.voice, &VoiceDictation::listeningChanged);
    d.voice.startListening();
    d.recognizer.answerPermissions(false);
    EXPECT_FALSE(d.voice.listening());
    EXPECT_TRUE(d.recognizer.tasks.isEmpty());
    // One change to listening at the start, before the user has answered, and one back at the
    // refusal.
    EXPECT_EQ(listening.size(), 2);
    EXPECT_EQ(TestHome::logLines("dictation:"), QStringList{"dictation: microphone or speech recognition not allowed"});
}

// The answer may come after the user has let go. Even a granted one must not open the microphone
// then, and the waiting callback still gets its text, an empty one, when the timer fires.
TEST(VoiceDictation, AFinishBeforeThePermissionAnswerGetsTheEmptyText)
{
    for (const bool granted : {true, false}) {
        Dictation d;
        d.voice.startListening();
        d.voice.finishListening(d.collect());
        d.recognizer.answerPermissions(granted);
        EXPECT_FALSE(d.voice.listening());
        EXPECT_TRUE(d.recognizer.tasks.isEmpty()) << "no audio once finished";
        EXPECT_TRUE(d.delivered.isEmpty());
        d.delays.fireAll();
        EXPECT_EQ(d.delivered, QStringList{""});
    }
}

TEST(VoiceDictation, FailuresToStartLogTheirReason)
{
    struct Case { bool available; QString micError; QString line; } cases[] = {
        {false, {}, "dictation: recognizer unavailable"},
        {true, "no microphone", "dictation: mic failed to start: no microphone"},
    };
    for (const Case& c : cases) {
        TestHome::resetProcessState();
        QFile::remove(TestHome::logPath());
        Dictation d;
        d.recognizer.available = c.available;
        d.recognizer.micError = c.micError;
        d.hearing();
        EXPECT_FALSE(d.voice.listening()) << c.line.toStdString();
        EXPECT_EQ(TestHome::logLines("dictation:"), QStringList{c.line});
        // The next attempt starts afresh once the cause is gone.
        d.recognizer.available = true;
        d.recognizer.micError.clear();
        d.hearing();
        EXPECT_TRUE(d.voice.listening());
        // The failed attempt left no recognition behind, so the single task belongs to the second
        // attempt.
        EXPECT_EQ(d.recognizer.tasks.size(), 1);
    }
}

// Missing on-device recognition is no failure: the request goes out with `onDevice` off, and the
// log tells the user's words leave the machine.
TEST(VoiceDictation, WithoutOnDeviceRecognitionItSaysSoAndGoesOn)
{
    Dictation d;
    d.recognizer.onDevice = false;
    d.hearing();
    EXPECT_TRUE(d.voice.listening());
    ASSERT_EQ(d.recognizer.tasks.size(), 1);
    EXPECT_FALSE(d.recognizer.tasks.first()->request.onDevice);
    EXPECT_EQ(TestHome::logLines("dictation:"),
              QStringList{"dictation: no on-device English model yet; Apple's servers hear this one"});
}

// A timer belongs to the dictation that started it. The first one is still pending after "first"
// was delivered by its final result; if it acted on whatever is running, it would deliver "second"
// to the second callback before the final "second try" arrives.
TEST(VoiceDictation, AnEarlierDictationsTimerDoesNotCutTheNextOneShort)
{
    Dictation d;
    d.hearing();
    d.voice.finishListening(d.collect("one:"));
    d.recognizer.report(QString("first"), true);
    d.hearing();
    d.recognizer.report(QString("second"), false);
    d.voice.finishListening(d.collect("two:"));
    d.delays.fire(0);  // the first finish's timer
    EXPECT_EQ(d.delivered, QStringList{"one:first"});
    EXPECT_TRUE(d.voice.listening());
    d.recognizer.report(QString("second try"), true);
    EXPECT_EQ(d.delivered, (QStringList{"one:first", "two:second try"}));
}

TEST(VoiceDictation, ResultsOfACancelledRecognitionAreDropped)
{
    Dictation d;
    d.hearing();
    const auto first = d.recognizer.tasks.first();
    d.voice.finishListening(d.collect());
    d.delays.fireAll();
    EXPECT_FALSE(first->alive);
    d.hearing();
    // Calls the old task's own callback, since a report would not show which recognition it came
    // from. Although marked final, the result must neither change the new dictation's text nor end
    // it.
    first->results(QString("stale words"), true);  // one already on its way when it was cancelled
    EXPECT_EQ(d.voice.heard(), "");
    EXPECT_TRUE(d.voice.listening());
}

TEST(VoiceDictation, HearsTheSharedMicrophoneThroughTheRealRecognizer)
{
    FakeMicrophone microphone;
    const QString file = TestHome::path() + "/dictated.wav";
    const ProcResult spoken = QCoro::waitFor(Proc::run("espeak-ng", {"-v", "en-us", "-s", "150", "-w", file, "please read the report"}));
    ASSERT_TRUE(spoken.ok()) << spoken.err.toStdString();
    // Delivery waits for the final result alone: the decoder's first load may take a while.
    VoiceDictation dictation(SpeechRecognizer::shared(), [](int, QObject*, std::function<void()>) {});
    dictation.startListening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return microphone.streams() == 1; }, 20000));
    ASSERT_TRUE(microphone.playFile(file));
    // Stays empty until the callback runs, so a delivered empty text can be told from none at all.
    std::optional<QString> text;
    dictation.finishListening([&](const QString& t) { text = t; });
    // The microphone is closed by the finish itself, while the recognizer is still working on what
    // it has heard.
    EXPECT_EQ(microphone.streams(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.has_value(); }, 60000));
    // Looks for two clear words only, as the recognizer need not get every word of a synthetic
    // voice right.
    EXPECT_TRUE(text->contains("read") && text->contains("report")) << text->toStdString();
    EXPECT_FALSE(dictation.listening());
}
