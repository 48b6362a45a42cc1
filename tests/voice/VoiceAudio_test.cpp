// Dictation and the system voice on real audio: a private PulseAudio as the
// machine's sound, or no sound server at all. Each case runs in a process of
// its own (Qt Multimedia keeps its audio connection per process).
#include "platform/Microphone.h"
#include "platform/SpeechRecognizer.h"
#include "platform/SpeechSynth.h"
#include "support/LogLines.h"
#include "support/PulseServer.h"
#include "support/QtPrinting.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "voice/Kokoro.h"
#include "voice/Voice.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <iostream>

namespace {

const QString recording =
    QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav");

QStringList spokenWords(const QString& text)
{
    return text.toLower().split(QRegularExpression(QStringLiteral("[^a-z']+")), Qt::SkipEmptyParts);
}

// Whether two hearings of the same sound agree: most words in common, and about as many.
bool sameWords(const QStringList& heard, const QStringList& expected)
{
    int common = 0;
    for (const QString& w : expected)
        if (heard.contains(w)) ++common;
    return common >= int(expected.size() * 0.8) && std::abs(int(heard.size()) - int(expected.size())) <= 2;
}

// The stretch of sound on the server's speakers from `mark` on, first to last,
// once the monitor has caught up with the end of what was played.
double heardSince(const PulseServer& pulse, double mark)
{
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto spans = pulse.sounds(mark);
        return !spans.isEmpty() && pulse.recorded() - spans.last().to > 0.7;
    }, 5000)) << "sound, then quiet, on the speakers";
    const auto spans = pulse.sounds(mark);
    return spans.isEmpty() ? 0 : spans.last().to - spans.first().from;
}

// The server with its speakers recorded and its microphone open, as in a call.
struct OpenMicrophone {
    PulseServer pulse;
    std::atomic<int> chunks{0};
    std::unique_ptr<MicrophoneStream> stream;
    QString skip;
    QString why;

    OpenMicrophone()
    {
        if (!pulse.error().isEmpty()) {
            skip = pulse.error();
            return;
        }
        if (!pulse.record(&why)) return;
        stream = Microphone::shared().open([this](const MicrophoneChunk&) { ++chunks; }, &why);
        if (stream && !QTest::qWaitFor([&] { return chunks > 0; }, 10000)) why = QStringLiteral("the microphone hears nothing");
    }
    bool ready() const { return stream && chunks > 0; }
};

// The system voice's files are made in the temporary folder and gone once played.
QStringList spokenFilesLeft()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("vesk-say-*")}, QDir::Files);
}

}  // namespace

TEST(VoiceAudio, TheSystemVoiceSpeaksItsQueueInOrderWhileTheMicrophoneIsOpen)
{
    OpenMicrophone audio;
    if (!audio.skip.isEmpty()) GTEST_SKIP() << audio.skip.toStdString();
    ASSERT_TRUE(audio.ready()) << audio.why.toStdString();
    SpeechSynth& synth = SpeechSynth::shared();
    const QList<SystemVoice> voices = synth.voices();
    ASSERT_FALSE(voices.isEmpty()) << "flite and its voices (scripts/setup installs them)";
    for (const SystemVoice& v : voices) EXPECT_EQ(v.language, "en-US") << v.id.toStdString();
    const QString voice = voices.first().id;
    const QString first = QStringLiteral("The first sentence is a short one.");
    // Standard input carries the text: a leading dash is no option.
    const QString second = QStringLiteral("-- And the second, which begins with a dash, is a good deal longer than the first.");

    // Each one alone, for how long it takes to say.
    QSignalSpy done(&synth, &SpeechSynth::finished);
    double mark = audio.pulse.recorded();
    synth.speak(first, voice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }, 30000));
    const double firstLength = heardSince(audio.pulse, mark);
    mark = audio.pulse.recorded();
    synth.speak(second, voice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 30000));
    const double secondLength = heardSince(audio.pulse, mark);
    EXPECT_GT(firstLength, 1.0);
    EXPECT_GT(secondLength, firstLength + 1.0);

    // Queued together, with nothing to say between them: both heard, back to back.
    done.clear();
    mark = audio.pulse.recorded();
    synth.speak(first, voice);
    synth.speak(QStringLiteral("  \n"), voice);
    synth.speak(second, voice);
    EXPECT_TRUE(synth.isSpeaking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 3; }, 60000));
    EXPECT_FALSE(synth.isSpeaking());
    const double together = heardSince(audio.pulse, mark);
    EXPECT_GT(together, firstLength + secondLength - 0.3);
    // A loaded machine starts the second voice late by a second or more; a wait the
    // queue itself makes would be longer still.
    EXPECT_LT(together, firstLength + secondLength + 2.5) << "no long wait between the two";
    EXPECT_TRUE(TestHome::logLines("voice:").isEmpty()) << TestHome::readLog().toStdString();
    EXPECT_EQ(spokenFilesLeft(), QStringList());
    EXPECT_GT(audio.chunks, 0);
}

TEST(VoiceAudio, StoppingTheSystemVoiceSilencesItAtOnceAndForgetsTheQueue)
{
    OpenMicrophone audio;
    if (!audio.skip.isEmpty()) GTEST_SKIP() << audio.skip.toStdString();
    ASSERT_TRUE(audio.ready()) << audio.why.toStdString();
    SpeechSynth& synth = SpeechSynth::shared();
    QSignalSpy done(&synth, &SpeechSynth::finished);
    const double mark = audio.pulse.recorded();
    synth.speak(QStringLiteral("This is a long sentence that goes on for quite a while, so that there is time to stop "
                               "it well before its end, in the middle of a word."),
                QString());
    synth.speak(QStringLiteral("And this one waits for its turn."), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !audio.pulse.sounds(mark).isEmpty(); }, 30000));
    synth.stop();
    const double stoppedAt = audio.pulse.recorded();
    EXPECT_FALSE(synth.isSpeaking());
    // The speakers are listened to for a while longer: nothing more comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio.pulse.recorded() > stoppedAt + 2.0; }, 30000));
    const auto spans = audio.pulse.sounds(mark);
    ASSERT_EQ(spans.size(), 1);
    EXPECT_LT(spans.first().to, stoppedAt + 0.5) << "silent at once";
    EXPECT_EQ(done.size(), 0) << "no end is reported for what was cut off";
    EXPECT_EQ(spokenFilesLeft(), QStringList());
}

TEST(VoiceAudio, HoldToTalkThroughTheAudioServerHearsWhatDictationHearsInTheFile)
{
    PulseServer pulse;
    if (!pulse.error().isEmpty()) GTEST_SKIP() << pulse.error().toStdString();
    if (!QFileInfo::exists(recording)) GTEST_SKIP() << "pocketsphinx-testdata is not installed (scripts/setup installs it)";
    // A few seconds are enough.
    const QString cut = TestHome::path() + QStringLiteral("/cut.wav");
    QString why;
    ASSERT_TRUE(PulseServer::cut(recording, 0, 4.0, cut, &why)) << why.toStdString();

    // The same file read by the recogniser directly, while dictation hears it
    // through the server: each loads its own model, and on a busy machine
    // one after the other takes longer than the case may.
    QObject context;
    std::optional<QString> fromFile;
    SpeechRecognizer::Request request;
    request.partialResults = false;
    const auto task = SpeechRecognizer::shared().recognizeFile(cut, request, &context,
                                                               [&](const std::optional<QString>& t, bool isFinal) {
                                                                   if (isFinal) fromFile = t.value_or(QString());
                                                               });

    // Holding the key: the microphone is the server's source; the recording, then a pause, is spoken into it.
    Voice voice(SpeechRecognizer::shared(), SpeechSynth::shared(), Kokoro::shared());
    voice.startListening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return voice.listening(); }, 20000)) << TestHome::readLog().toStdString();
    ASSERT_TRUE(pulse.play(cut, &why)) << why.toStdString();
    pulse.quiet(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.pending() == 0; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromFile.has_value(); }, 90000));
    const QStringList expected = spokenWords(*fromFile);
    ASSERT_GE(expected.size(), 4) << fromFile->toStdString();
    // On a busy machine the recogniser runs behind the speech, and letting go
    // leaves it only 0.8 s to catch up: the user lets go once the words are
    // up, to the last one.
    const auto caughtUp = [&] {
        const QStringList now = spokenWords(voice.heard());
        return sameWords(now, expected) && now.last() == expected.last();
    };
    ASSERT_TRUE(QTest::qWaitFor(caughtUp, 90000)) << "heard: " << voice.heard().toStdString() << "\nfile: " << fromFile->toStdString();
    // Letting go.
    std::optional<QString> text;
    voice.finishListening([&](const QString& t) { text = t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.has_value(); }, 60000));
    const QStringList heard = spokenWords(*text);
    EXPECT_TRUE(sameWords(heard, expected)) << "dictated: " << text->toStdString() << "\nfile: " << fromFile->toStdString();
    EXPECT_TRUE(TestHome::logLines("dictation:").contains(QStringLiteral("dictation: %1 words").arg(heard.size())));
}

TEST(VoiceAudio, WithoutAnyAudioOutputTheSpeechFailureSaysWhatFailed)
{
    // No sound server answers: the system voice has nowhere to play.
    ScopedEnv nowhere("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(TestHome::path()) + "/no-server");
    QSignalSpy done(&SpeechSynth::shared(), &SpeechSynth::finished);
    SpeechSynth::shared().speak(QStringLiteral("Hello there."), QString());
    ASSERT_TRUE(done.wait(60000));
    const QStringList lines = TestHome::logLines("voice:");
    ASSERT_FALSE(lines.isEmpty()) << TestHome::readLog().toStdString();
    for (const QString& line : lines) {
        const QString reason = line.section(QStringLiteral(": "), 2);
        EXPECT_FALSE(reason.trimmed().isEmpty()) << line.toStdString();
    }
    std::cout << "[voice] " << lines.last().toStdString() << "\n";
    EXPECT_TRUE(lines.last().startsWith("voice: the system synthesizer failed: ")
                || lines.last().startsWith("voice: the system synthesizer cannot speak: "))
        << lines.last().toStdString();
}
