/*
 * Runs the recogniser on real speech that espeak-ng speaks into WAV files, by three routes: a
 * file, the shared microphone, and a feed the caller fills. Each route takes a context object and
 * a callback, both supplied by an Outcome, which keeps the reports in order. The tests then turn
 * the event loop until a report marked final arrives. Microphone and feed need endAudio before
 * that can happen; a file ends by itself.
 */
#include "platform/SpeechRecognizer.h"

#include "base/Files.h"
#include "base/Proc.h"
#include "support/FakeMicrophone.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Real speech, spoken into a WAV file by espeak-ng.
QString spokenFile(const QString& name, const QString& text)
{
    const QString path = TestHome::path() + "/" + name;
    // Blocks until the child has exited, so the file is complete when its path is returned.
    const ProcResult r = QCoro::waitFor(Proc::run("espeak-ng", {"-v", "en-us", "-s", "150", "-w", path, text}));
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return path;
}

// Waits, through the event loop, for the final result of a file.
struct Outcome {
    QObject context;
    // Each report as it came: the text, absent when there is none, and whether it was the final
    // one.
    QList<std::pair<std::optional<QString>, bool>> reports;
    bool final() const { return !reports.isEmpty() && reports.last().second; }
    // The callback holds a pointer to this Outcome, which must therefore stay in place and outlive
    // the recognition.
    SpeechRecognizer::Results results()
    {
        return [this](const std::optional<QString>& text, bool isFinal) {
            reports.append({text, isFinal});
            if (isFinal) context.setObjectName("final");  // wakes waitForFinal
        };
    }
};

bool waitForFinal(Outcome& outcome)
{
    // The object name serves as the wake-up signal: it changes once, from empty to "final", so
    // partial reports do not end the wait. When the final report is already in, no further change
    // would come and the wait is skipped; otherwise it gives up after 60 seconds.
    QSignalSpy named(&outcome.context, &QObject::objectNameChanged);
    if (!outcome.final()) named.wait(60000);
    return outcome.final();
}

}  // namespace

TEST(SpeechRecognizer, IsTheOnDeviceAmericanEnglishRecogniserKnownToTheEngineAsApple)
{
    SpeechRecognizer& recognizer = SpeechRecognizer::shared();
    EXPECT_EQ(SpeechRecognizer::name(), "Apple");
    EXPECT_EQ(SpeechRecognizer::locale(), "en-US");
    EXPECT_TRUE(recognizer.isAvailable()) << "the model comes with pocketsphinx-en-us";
    EXPECT_TRUE(recognizer.supportsOnDeviceRecognition());
    EXPECT_TRUE(recognizer.authorized());
}

TEST(SpeechRecognizer, HearsTheWordsSpokenInAFile)
{
    const QString file = spokenFile("spoken.wav", "please read the report");
    SpeechRecognizer& recognizer = SpeechRecognizer::shared();
    const auto seconds = recognizer.duration(file);
    ASSERT_TRUE(seconds);
    // Four words at 150 a minute take about 1.6 seconds; the bounds leave room for pauses.
    EXPECT_GT(*seconds, 1.0);
    EXPECT_LT(*seconds, 4.0);

    // The same words in an M4A file (a voice memo, a video's sound) are heard through ffmpeg.
    const QString m4a = TestHome::path() + "/spoken.m4a";
    const ProcResult encoded = QCoro::waitFor(Proc::run("ffmpeg", {"-v", "error", "-i", file, "-c:a", "aac", m4a}));
    ASSERT_TRUE(encoded.ok()) << encoded.err.toStdString();
    for (const QString& path : {file, m4a}) {
        Outcome outcome;
        SpeechRecognizer::Request request;
        // Without partial results the final report is the only one, which the count below relies
        // on.
        request.partialResults = false;
        const auto task = recognizer.recognizeFile(path, request, &outcome.context, outcome.results());
        ASSERT_TRUE(waitForFinal(outcome)) << path.toStdString();
        ASSERT_EQ(outcome.reports.size(), 1);
        ASSERT_TRUE(outcome.reports.first().first) << path.toStdString();
        const QString text = *outcome.reports.first().first;
        // The compressed copy loses a little: its first words are enough.
        EXPECT_TRUE(text.contains("please") && text.contains("read")) << path.toStdString() << ": " << text.toStdString();
        if (path == file) {
            EXPECT_TRUE(text.contains("report")) << text.toStdString();
        }
    }
}

TEST(SpeechRecognizer, AFileItCannotReadGivesAFinalReportWithoutText)
{
    const QString notAudio = TestHome::path() + "/note.txt";
    ASSERT_TRUE(Files::writeAtomic(notAudio, "plain words, not sound"));
    // One file exists but holds no sound, the other does not exist; both must end the same way.
    for (const QString& file : {notAudio, TestHome::path() + "/missing.wav"}) {
        Outcome outcome;
        const auto task = SpeechRecognizer::shared().recognizeFile(file, {}, &outcome.context, outcome.results());
        ASSERT_TRUE(waitForFinal(outcome)) << file.toStdString();
        ASSERT_EQ(outcome.reports.size(), 1);
        // The text is absent, not empty. A failure still comes through the callback, exactly once,
        // so a caller waiting for the final report is not left hanging.
        EXPECT_FALSE(outcome.reports.first().first);
        EXPECT_FALSE(SpeechRecognizer::shared().duration(file));
    }
}

TEST(SpeechRecognizer, ListeningHearsTheSharedMicrophone)
{
    // Stands in for the shared microphone, so it has to exist before listen opens a stream.
    FakeMicrophone microphone;
    const QString file = spokenFile("mic.wav", "please read the report");
    Outcome outcome;
    QString error;
    const auto task = SpeechRecognizer::shared().listen({}, &outcome.context, outcome.results(), &error);
    ASSERT_TRUE(task) << error.toStdString();
    EXPECT_EQ(microphone.streams(), 1);
    ASSERT_TRUE(microphone.playFile(file));
    // Closes the stream before returning, as the next check shows, while the words still arrive
    // later through the event loop.
    task->endAudio();
    EXPECT_EQ(microphone.streams(), 0) << "the end of the audio lets the microphone go";
    ASSERT_TRUE(waitForFinal(outcome));
    ASSERT_TRUE(outcome.reports.last().first);
    const QString text = *outcome.reports.last().first;
    EXPECT_TRUE(text.contains("read") && text.contains("report")) << text.toStdString();

    // With no input device listen fails at once: it returns no task and puts the reason in error,
    // so there is no final report to wait for.
    microphone.input = false;
    EXPECT_FALSE(SpeechRecognizer::shared().listen({}, &outcome.context, outcome.results(), &error));
    EXPECT_EQ(error, "no microphone");
}

TEST(SpeechRecognizer, TwoFedRecognitionsRunAtOnceEachWithItsOwnAudio)
{
    FakeMicrophone microphone;
    const QString first = spokenFile("first.wav", "please read the report");
    Outcome a;
    Outcome b;
    const auto feedA = SpeechRecognizer::shared().recognize({}, &a.context, a.results());
    const auto feedB = SpeechRecognizer::shared().recognize({}, &b.context, b.results());
    // The microphone feeds whichever recognition is current, as a call's tap does.
    std::shared_ptr<SpeechRecognizerFeed> current = feedA;
    auto stream = microphone.open([&](const MicrophoneChunk& chunk) {
        const QVector<float> mono = chunk.mono();
        current->append(mono.constData(), int(mono.size()), chunk.rate);
    }, nullptr);
    ASSERT_TRUE(microphone.playFile(first));
    // The switch comes after the speech has been played, so the second feed gets nothing but the
    // quiet below.
    current = feedB;
    feedA->endAudio();
    feedA->append(nullptr, 0, 16000);  // audio after the end changes nothing
    microphone.playLevel(0.0f, 16000);
    // The stream goes before the second feed is ended, so no chunk can follow its endAudio.
    stream.reset();
    feedB->endAudio();
    ASSERT_TRUE(waitForFinal(a));
    ASSERT_TRUE(waitForFinal(b));
    ASSERT_TRUE(a.reports.last().first);
    EXPECT_TRUE(a.reports.last().first->contains("report")) << a.reports.last().first->toStdString();
    // Absent and empty text count alike here: either means that no words leaked over from the
    // first recognition.
    EXPECT_EQ(b.reports.last().first.value_or(""), "") << "only quiet went to the second";
}

TEST(SpeechRecognizer, AFedRecognitionsBacklogEmptiesOnlyOnceTheWordsOfItsAudioHaveArrived)
{
    FakeMicrophone microphone;
    const QString file = spokenFile("backlog.wav", "please read the report");
    Outcome outcome;
    const auto feed = SpeechRecognizer::shared().recognize({}, &outcome.context, outcome.results());
    // A new feed owes nothing yet.
    EXPECT_EQ(feed->backlog(), 0.0);
    auto stream = microphone.open([&](const MicrophoneChunk& chunk) {
        const QVector<float> mono = chunk.mono();
        feed->append(mono.constData(), int(mono.size()), chunk.rate);
    }, nullptr);
    ASSERT_TRUE(microphone.playFile(file));
    microphone.playLevel(0.0f, 16000);
    // Closing the stream stops the supply but does not end the feed, so from here the backlog can
    // only shrink.
    stream.reset();
    // Nothing is decoded before the model loads, and nothing reaches this thread while it does not turn.
    EXPECT_GT(feed->backlog(), 1.5);
    // The wait turns the event loop, which lets the reports in. They are checked right after it,
    // without another turn, so words that arrived later than the drained backlog would be missed
    // and fail the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->backlog() < 0.01; }, 60000)) << feed->backlog();
    ASSERT_FALSE(outcome.reports.isEmpty());
    // endAudio is deliberately left out: an empty backlog means the audio so far is dealt with,
    // not that the recognition is over.
    EXPECT_FALSE(outcome.final()) << "the audio has not ended";
    const QString text = outcome.reports.last().first.value_or("");
    EXPECT_TRUE(text.contains("report")) << "the words came before the backlog emptied: " << text.toStdString();
}
