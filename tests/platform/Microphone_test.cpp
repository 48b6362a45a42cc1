// The shared microphone: chunks mixed down and measured by our own code, the
// Linux input over QAudioSource, and echo cancellation it cannot give.
#include "platform/Microphone.h"
#include "support/FakeMicrophone.h"
#include "support/QtPrinting.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(MicrophoneChunk, StereoIsAveragedToOneChannelAndMonoKeptAsItIs)
{
    // Three frames of interleaved samples; the count passed is frames, not samples. (1.0 + 0.0) /
    // 2 = 0.5, (-0.5 + 0.5) / 2 = 0.0, (0.25 + 0.75) / 2 = 0.5.
    const float stereo[] = {1.0f, 0.0f, -0.5f, 0.5f, 0.25f, 0.75f};
    const QVector<float> mixed = MicrophoneChunk{stereo, 3, 2, 48000}.mono();
    EXPECT_EQ(mixed, (QVector<float>{0.5f, 0.0f, 0.5f}));
    const float mono[] = {0.1f, -0.2f};
    EXPECT_EQ((MicrophoneChunk{mono, 2, 1, 16000}.mono()), (QVector<float>{0.1f, -0.2f}));
    EXPECT_TRUE((MicrophoneChunk{nullptr, 0, 2, 16000}.mono()).isEmpty());
}

TEST(MicrophoneChunk, TheLevelIsTheRootMeanSquare)
{
    const float steady[] = {0.5f, -0.5f, 0.5f, -0.5f};
    EXPECT_FLOAT_EQ(MicrophoneChunk::rms(steady, 4), 0.5f);
    // (9 + 16) / 2 = 12.5, whose root is about 3.54; a plain mean would give 3.5.
    const float mixed[] = {3.0f, 4.0f};
    EXPECT_FLOAT_EQ(MicrophoneChunk::rms(mixed, 2), float(std::sqrt(12.5)));
    // No samples give 0, not a division by zero.
    EXPECT_FLOAT_EQ(MicrophoneChunk::rms(steady, 0), 0.0f);
}

TEST(Microphone, TheLinuxInputSaysWhyItCannotOpenAndOffersNoEchoCancellation)
{
    Microphone& microphone = Microphone::shared();
    QString reason;
    EXPECT_FALSE(microphone.setEchoCancellation(true, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(microphone.echoCancellation());
    EXPECT_TRUE(microphone.setEchoCancellation(false, &reason));
    // From here on the test needs a machine with no input device.
    if (!QMediaDevices::defaultAudioInput().isNull()) GTEST_SKIP() << "this machine has a microphone";
    EXPECT_FALSE(microphone.hasInput());
    QString error;
    EXPECT_EQ(microphone.open([](const MicrophoneChunk&) {}, &error), nullptr);
    EXPECT_EQ(error, "no microphone");
}

TEST(Microphone, TheDoubleHandsChunksOverOffTheMainThreadUntilTheStreamGoes)
{
    FakeMicrophone fake;
    // Atomic, as the callback writes these on another thread and the test reads them here.
    std::atomic<int> chunks{0};
    std::atomic<bool> onMain{false};
    const auto main = std::this_thread::get_id();
    auto stream = Microphone::shared().open([&](const MicrophoneChunk& c) {
        EXPECT_EQ(c.frames, Microphone::chunkFrames);
        if (std::this_thread::get_id() == main) onMain = true;
        ++chunks;
    }, nullptr);
    ASSERT_NE(stream, nullptr);
    fake.playLevel(0.1f, 2500);
    // Read without a wait: playLevel() has to deliver its chunks before it returns.
    EXPECT_EQ(chunks, 3);
    EXPECT_FALSE(onMain);
    // Destroying the stream is what ends delivery, so the count stays at 3 below.
    stream.reset();
    fake.playLevel(0.1f, 2500);
    EXPECT_EQ(chunks, 3);
}
