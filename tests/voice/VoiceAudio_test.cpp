// Dictation and the system voice on real audio: a private PulseAudio as the
// machine's sound, or no sound server at all. Each case runs in a process of
// its own (Qt Multimedia keeps its audio connection per process).
#include "platform/SpeechRecognizer.h"
#include "platform/SpeechSynth.h"
#include "support/LogLines.h"
#include "support/PulseServer.h"
#include "support/QtPrinting.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "voice/Kokoro.h"
#include "voice/Voice.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace {

const QString recording =
    QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav");

QStringList spokenWords(const QString& text)
{
    return text.toLower().split(QRegularExpression(QStringLiteral("[^a-z']+")), Qt::SkipEmptyParts);
}

}  // namespace

TEST(VoiceAudio, HoldToTalkThroughTheAudioServerHearsWhatDictationHearsInTheFile)
{
    PulseServer pulse;
    if (!pulse.error().isEmpty()) GTEST_SKIP() << pulse.error().toStdString();
    if (!QFileInfo::exists(recording)) GTEST_SKIP() << "pocketsphinx-testdata is not installed (scripts/setup installs it)";
    // A few seconds are enough.
    const QString cut = TestHome::path() + QStringLiteral("/cut.wav");
    QString why;
    ASSERT_TRUE(PulseServer::cut(recording, 0, 4.0, cut, &why)) << why.toStdString();

    // The same file read by the recogniser directly: what dictation gave before.
    QObject context;
    std::optional<QString> fromFile;
    SpeechRecognizer::Request request;
    request.partialResults = false;
    const auto task = SpeechRecognizer::shared().recognizeFile(cut, request, &context,
                                                               [&](const std::optional<QString>& t, bool isFinal) {
                                                                   if (isFinal) fromFile = t.value_or(QString());
                                                               });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromFile.has_value(); }, 60000));
    const QStringList expected = spokenWords(*fromFile);
    ASSERT_GE(expected.size(), 4) << fromFile->toStdString();

    // Holding the key: the microphone is the server's source; the recording, then a pause, is spoken into it.
    Voice voice(SpeechRecognizer::shared(), SpeechSynth::shared(), Kokoro::shared());
    voice.startListening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return voice.listening(); }, 20000)) << TestHome::readLog().toStdString();
    ASSERT_TRUE(pulse.play(cut, &why)) << why.toStdString();
    pulse.quiet(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.pending() == 0; }, 30000));
    // Letting go.
    std::optional<QString> text;
    voice.finishListening([&](const QString& t) { text = t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.has_value(); }, 60000));
    const QStringList heard = spokenWords(*text);
    int common = 0;
    for (const QString& w : expected)
        if (heard.contains(w)) ++common;
    EXPECT_GE(common, int(expected.size() * 0.8)) << "dictated: " << text->toStdString() << "\nfile: " << fromFile->toStdString();
    EXPECT_LE(std::abs(int(heard.size()) - int(expected.size())), 2) << text->toStdString();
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
