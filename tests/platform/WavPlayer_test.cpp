/*
 * Builds WAV files in memory and checks how they are parsed, metered, converted, opened from disk
 * and played without an audio device. wav() puts the chunks together from the little-endian
 * helpers, with samples from int16s() or constant(), and WavPlayerFile::parse turns the bytes into
 * the value that the tests query or hand to a WavPlayerNull. The tests of the null sink need a
 * running event loop, which QSignalSpy::wait provides, to see a sound finish.
 */
#include "platform/WavPlayer.h"
#include "platform/WavPlayerFile.h"
#include "platform/linux/WavPlayerNull.h"

#include "base/Files.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// WAV numbers are little-endian whatever the host's byte order is: 1 becomes the bytes 01 00.
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A WAV file: a format chunk (`extra` bytes of extension appended), an unrelated
// chunk of odd size, then the data.
QByteArray wav(quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& data, const QByteArray& extra = {})
{
    // After the rate come the bytes per second and the bytes per frame. Mono 16-bit sound at 22050
    // frames per second gives 44100 and 2.
    QByteArray fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8)
                     + le16(channels * bits / 8) + le16(bits) + extra;
    QByteArray body = "WAVE";
    body += "fmt " + le32(quint32(fmt.size())) + fmt;
    // Chunks start at even offsets, so the 3 bytes are followed by a pad byte that the size does
    // not count. A parser that skips only 3 bytes lands on the pad and misses the data chunk.
    body += "LIST" + le32(3) + QByteArray("abc") + '\0';
    body += "data" + le32(quint32(data.size())) + data;
    // The outer size counts from "WAVE" on and leaves out the 8 bytes before it.
    return "RIFF" + le32(quint32(body.size())) + body;
}

QByteArray int16s(std::initializer_list<qint16> samples)
{
    QByteArray out;
    // The cast keeps the two's complement bits: -16384 becomes 0xC000, written as 00 C0.
    for (qint16 s : samples) out += le16(quint16(s));
    return out;
}

// `frames` mono 16-bit frames of one constant value.
QByteArray constant(qint16 value, int frames)
{
    QByteArray out;
    for (int i = 0; i < frames; ++i) out += le16(quint16(value));
    return out;
}

}  // namespace

TEST(WavPlayerFile, ReadsTheKindsOfAudioItPlays)
{
    float half = 0.5f;
    QByteArray floats(reinterpret_cast<const char*>(&half), 4);
    floats += floats;  // one stereo frame
    // WAVE_FORMAT_EXTENSIBLE: 22 more bytes, the sub-format's tag first (after 8).
    const QByteArray extensible = le16(22) + le16(16) + le32(4) + le16(1) + QByteArray(14, '\0');
    struct Case {
        QByteArray bytes;
        QAudioFormat::SampleFormat format;
        int channels, rate;
        qint64 frames;
        double first;  // the first sample of channel 0
    };
    // Samples are scaled to the range from -1 to 1. For 16 bits the divisor is 32768, so 16384
    // gives 0.5 and 8192 gives 0.25. 8-bit samples are unsigned around 128, so 0xC0 gives (192 -
    // 128) / 128 = 0.5.
    const QList<Case> cases = {
        {wav(1, 1, 22050, 16, int16s({16384, -16384})), QAudioFormat::Int16, 1, 22050, 2, 0.5},
        {wav(1, 1, 8000, 8, QByteArray("\xC0\x80", 2)), QAudioFormat::UInt8, 1, 8000, 2, 0.5},
        {wav(3, 2, 24000, 32, floats), QAudioFormat::Float, 2, 24000, 1, 0.5},
        {wav(0xFFFE, 1, 16000, 16, int16s({-32768}), extensible), QAudioFormat::Int16, 1, 16000, 1, -1.0},
        // A half frame at the end is dropped.
        {wav(1, 2, 44100, 16, int16s({8192, 0, 1})), QAudioFormat::Int16, 2, 44100, 1, 0.25},
    };
    for (const Case& c : cases) {
        QString why;
        const auto file = WavPlayerFile::parse(c.bytes, &why);
        ASSERT_TRUE(file.has_value()) << why.toStdString();
        EXPECT_EQ(file->format.sampleFormat(), c.format);
        EXPECT_EQ(file->format.channelCount(), c.channels);
        EXPECT_EQ(file->format.sampleRate(), c.rate);
        EXPECT_EQ(file->frames(), c.frames);
        EXPECT_DOUBLE_EQ(file->sample(0, 0), c.first);
    }
}

TEST(WavPlayerFile, RefusesWhatIsNoPlayableWav)
{
    QByteArray streamed = wav(1, 1, 8000, 16, int16s({1, 2, 3}));
    // The size field follows the four letters of the chunk's name. A size beyond the end of the
    // file is cut to the bytes that are there: 6 bytes of mono 16-bit sound make 3 frames.
    streamed.replace(streamed.indexOf("data") + 4, 4, le32(0xFFFFFFFF));  // size never filled in
    ASSERT_EQ(WavPlayerFile::parse(streamed)->frames(), 3);

    // The cut at 36 bytes keeps the 8-byte RIFF header, "WAVE" and the 24-byte format chunk, so
    // the file ends before its data chunk begins.
    const QList<std::pair<QByteArray, QString>> cases = {
        {"", "not a WAV file"},
        {"RIFF\0\0\0\0AVI LIST", "not a WAV file"},
        {wav(2, 1, 8000, 4, "ab"), "WAV audio of a kind this player does not play"},  // ADPCM
        {wav(1, 1, 8000, 24, "abc"), "WAV audio of a kind this player does not play"},
        {wav(1, 0, 8000, 16, "ab"), "WAV audio of a kind this player does not play"},
        {wav(1, 1, 8000, 16, "ab").left(36), "WAV file without audio data"},
        {QByteArray("RIFF") + le32(4) + "WAVE", "WAV file without a format"},
    };
    for (const auto& [bytes, reason] : cases) {
        QString why;
        EXPECT_FALSE(WavPlayerFile::parse(bytes, &why).has_value()) << reason.toStdString();
        // The reason is compared too, since a file refused on other grounds would also pass the
        // check above.
        EXPECT_EQ(why, reason);
    }
}

TEST(WavPlayerFile, AveragePowerOfTheFirstChannelBeforeAMoment)
{
    // 1000 frames per second: 100 frames of half scale, then 100 of silence.
    const auto file = *WavPlayerFile::parse(wav(1, 1, 1000, 16, constant(16384, 100) + constant(0, 100)));
    EXPECT_EQ(file.durationUs(), 200000);
    EXPECT_NEAR(file.averagePower(100000), 20 * std::log10(0.5), 1e-9);  // -6.02 dB
    // The window is 50 ms long: at 125 ms it holds 25 loud and 25 silent milliseconds. The mean
    // square is 0.25 / 2, its root about 0.354, which is about -9.03 dB.
    EXPECT_NEAR(file.averagePower(125000), 20 * std::log10(0.5 * std::sqrt(0.5)), 1e-9);  // half the window loud
    // -160 is the floor for silence, whose logarithm has no finite value, and also the answer at
    // 0, where no frame lies before the moment.
    EXPECT_EQ(file.averagePower(200000), -160.0);
    EXPECT_EQ(file.averagePower(0), -160.0);
    // The second channel plays no part.
    const auto stereo = *WavPlayerFile::parse(wav(1, 2, 1000, 16, int16s({0, 32767, 0, 32767})));
    EXPECT_EQ(stereo.averagePower(2000), -160.0);
}

TEST(WavPlayerFile, ConvertsRateChannelsAndSampleFormat)
{
    const auto mono = *WavPlayerFile::parse(wav(1, 1, 1000, 16, int16s({0, 16384, -16384, 0})));
    QAudioFormat target;
    target.setSampleFormat(QAudioFormat::Float);
    target.setChannelCount(2);
    target.setSampleRate(2000);
    const WavPlayerFile out = mono.convertedTo(target);
    ASSERT_EQ(out.frames(), 8);
    // Doubling the rate puts a frame halfway between each two neighbours: 0 and 0.5 give 0.25, 0.5
    // and -0.5 give 0. The last frame has no successor to blend with and comes out as 0, like the
    // frame before it. Both output channels carry the mono sound.
    const QList<double> expected = {0, 0.25, 0.5, 0, -0.5, -0.25, 0, 0};
    for (int f = 0; f < 8; ++f) {
        EXPECT_DOUBLE_EQ(out.sample(f, 0), expected[f]) << f;
        EXPECT_DOUBLE_EQ(out.sample(f, 1), expected[f]) << f;
    }
}

TEST(WavPlayer, OpensWavFilesAndRefusesOthersWithTheReason)
{
    const QString dir = TestHome::path();
    ASSERT_TRUE(Files::writeAtomic(dir + "/sound.wav", wav(1, 1, 8000, 16, constant(0, 80))));
    ASSERT_TRUE(Files::writeAtomic(dir + "/text.wav", "hello"));
    QString why;
    EXPECT_EQ(WavPlayer::shared().open(dir + "/none.wav", &why), nullptr);
    EXPECT_EQ(why, dir + "/none.wav: no such file");
    EXPECT_EQ(WavPlayer::shared().open(dir + "/text.wav", &why), nullptr);
    EXPECT_EQ(why, dir + "/text.wav: not a WAV file");
    auto sound = WavPlayer::shared().open(dir + "/sound.wav", &why);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->path(), dir + "/sound.wav");
    EXPECT_FALSE(sound->isPlaying());
    // Without an audio output (as on a build machine) the sound goes to the null sink.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_NE(dynamic_cast<WavPlayerNull*>(sound.get()), nullptr);
    }
}

TEST(WavPlayerNull, LastsAsLongAsTheSoundAndMetersItsSamples)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    // 20 ms at 1000 frames per second: loud for 10 ms, then silent.
    WavPlayerNull sound("/nowhere.wav", *WavPlayerFile::parse(wav(1, 1, 1000, 16, constant(32767, 10) + constant(0, 10))));
    QSignalSpy finished(&sound, &WavPlayerSound::finished);
    EXPECT_EQ(sound.averagePower(), -160.0);
    sound.play();
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_EQ(sound.averagePower(), -160.0);  // nothing played yet
    clock.set(clock.now().addMSecs(10));
    // The meter follows the fake clock. Just 10 ms have been played, less than the window, and
    // only those frames are averaged: 32767 / 32768 is about -0.0003 dB, within the tolerance.
    EXPECT_NEAR(sound.averagePower(), 0.0, 0.001);
    // The test does not move the fake clock again, so the end has to arrive while this wait runs
    // the event loop.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_EQ(finished.count(), 1);
}

TEST(WavPlayerNull, AStoppedSoundNeverFinishes)
{
    WavPlayerNull sound("/nowhere.wav", *WavPlayerFile::parse(wav(1, 1, 1000, 16, constant(0, 1))));
    QSignalSpy finished(&sound, &WavPlayerSound::finished);
    sound.play();
    sound.stop();
    EXPECT_FALSE(sound.isPlaying());
    // A sound of 1 ms: had it not been stopped, it would have finished by the time a later one does.
    WavPlayerNull later("/nowhere.wav", *WavPlayerFile::parse(wav(1, 1, 1000, 16, constant(0, 5))));
    QSignalSpy laterFinished(&later, &WavPlayerSound::finished);
    later.play();
    // The wait runs the event loop, so a finish still pending from the stopped sound would be
    // delivered here and counted.
    ASSERT_TRUE(laterFinished.wait(5000));
    EXPECT_EQ(finished.count(), 0);
}
