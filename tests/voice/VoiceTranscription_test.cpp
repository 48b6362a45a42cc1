/*
 * Checks that transcribing a sound file gives exactly one answer, whatever the recognizer does.
 * Each test starts VoiceTranscription::run with a recognizer double and hand-driven delays, then
 * reports results or fires the time limit and looks at the collected answers. A result, a failure,
 * a refusal and a timeout all have to end in one callback, and whatever comes later must change
 * nothing.
 */
#include "voice/VoiceTranscription.h"

#include "voice/ManualDelays.h"
#include "voice/Pronounce.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/QtPrinting.h"
#include "support/LogLines.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Collects the answers in a list, so a second callback shows up as an extra entry. The callback
// captures this, so the object must stay where it is while a report or a delay can still arrive.
struct Transcription {
    FakeSpeechRecognizer recognizer;
    ManualDelays delays;
    QStringList answers;

    void run(const QString& file = "/tmp/note.wav")
    {
        VoiceTranscription::run(file, recognizer, delays.delay(), [this](const QString& text) { answers << text; });
    }
};

}  // namespace

TEST(VoiceTranscription, OnlyTheFirstFinalReportCountsTrimmed)
{
    Transcription t;
    t.run("/tmp/note.wav");
    ASSERT_EQ(t.recognizer.tasks.size(), 1);
    // Kept in a variable because the task is used again after it has ended.
    const auto task = t.recognizer.tasks.first();
    EXPECT_EQ(task->file, "/tmp/note.wav");
    EXPECT_FALSE(task->request.partialResults);
    EXPECT_TRUE(task->request.punctuation);
    EXPECT_TRUE(task->request.onDevice);
    EXPECT_EQ(task->request.contextualStrings, Pronounce::vocabulary());

    t.recognizer.report(QString("the weather"), false);
    // A partial result is not an answer, even if one arrives without being asked for.
    EXPECT_TRUE(t.answers.isEmpty());
    t.recognizer.report(QString("  the weather is fine \n"), true);
    EXPECT_EQ(t.answers, QStringList{"the weather is fine"});
    FakeSpeechRecognizer::report(task, QString("again"), true);
    // Calls the handler directly, without the double's report in between, so the code under test
    // has to ignore the repeat itself.
    task->results(QString("again"), true);
    EXPECT_EQ(t.answers, QStringList{"the weather is fine"});
    EXPECT_FALSE(task->alive);
}

TEST(VoiceTranscription, AFailureWithoutAResultGivesTheEmptyText)
{
    Transcription t;
    t.run();
    t.recognizer.report(std::nullopt, true);
    // The caller still hears back, with an empty text instead of no callback.
    EXPECT_EQ(t.answers, QStringList{""});
    EXPECT_TRUE(TestHome::logLines("transcribe:").isEmpty());
}

TEST(VoiceTranscription, NotAllowedOrUnavailableAnswersAtOnceWithALogLine)
{
    // Each round breaks one of the two conditions, so either alone must be enough to refuse.
    for (const auto& [allowed, available] : {std::pair{false, true}, std::pair{true, false}}) {
        TestHome::resetProcessState();
        // The log is removed per round, because the check below expects exactly one line.
        QFile::remove(TestHome::logPath());
        Transcription t;
        t.recognizer.allowed = allowed;
        t.recognizer.available = available;
        t.run();
        EXPECT_EQ(t.answers, QStringList{""});
        EXPECT_TRUE(t.recognizer.tasks.isEmpty());
        EXPECT_EQ(t.recognizer.permissionAsks, 0) << "transcription asks nobody";
        EXPECT_EQ(TestHome::logLines("transcribe:"), QStringList{"transcribe: speech recognition not allowed or unavailable"});
    }
}

TEST(VoiceTranscription, TheRecogniserGetsAMinutePlusTheFilesLength)
{
    // The length is rounded up to whole seconds and added to 60: 4.2 becomes 5, which gives 65
    // seconds or 65000 ms. A length of zero or an unknown one leaves the plain minute.
    struct Case { std::optional<double> seconds; int ms; } cases[] = {
        {4.2, 65000}, {0.0, 60000}, {std::nullopt, 60000}, {120.0, 180000},
    };
    for (const Case& c : cases) {
        TestHome::resetProcessState();
        QFile::remove(TestHome::logPath());
        Transcription t;
        t.recognizer.fileSeconds = c.seconds;
        t.run("/home/u/voice note.wav");
        ASSERT_EQ(t.delays.pending.size(), 1);
        EXPECT_EQ(t.delays.pending.first()->ms, c.ms);
        t.recognizer.report(QString("almost"), false);
        // Fires the limit by hand, so no test waits a real minute. The partial text "almost" is
        // not used as the answer.
        t.delays.fireAll();
        EXPECT_EQ(t.answers, QStringList{""});
        EXPECT_FALSE(t.recognizer.tasks.first()->alive);
        // The line gives the file name without its folder and the limit in seconds.
        EXPECT_EQ(TestHome::logLines("transcribe:"),
                  QStringList{QString("transcribe: no result for voice note.wav within %1 s; gave up").arg(c.ms / 1000)});
        // A result after giving up changes nothing.
        t.recognizer.tasks.first()->results(QString("too late"), true);
        EXPECT_EQ(t.answers, QStringList{""});
    }
}

TEST(VoiceTranscription, AnAnswerInTimeStopsTheTimeLimit)
{
    Transcription t;
    t.run();
    t.recognizer.report(QString("done"), true);
    // Runs pending deletions first, so the limit is fired after the finished transcription has
    // been cleaned up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    t.delays.fireAll();
    EXPECT_EQ(t.answers, QStringList{"done"});
    EXPECT_TRUE(TestHome::logLines("transcribe:").isEmpty());
}
