/*
 * Exercises the reading of WAV bytes and their conversion to 16 kHz mono 16-bit samples, with
 * input built in memory so that each expected size and level can be worked out. One helper
 * assembles WAV files of a chosen shape for the parser, another makes sine waves for the
 * converter, and a third measures the loudness of what comes out. A converter is used in a fixed
 * order: any number of pushes, then one finish, with the output of all of them joined.
 */
#include "platform/linux/SpeechRecognizerAudio.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace SpeechRecognizerAudio;

namespace {

constexpr double pi = 3.14159265358979323846;

// A RIFF/WAVE file with the given format tag, bit depth and sample bytes.
QByteArray wavFile(quint16 tag, int rate, int channels, int bits, const QByteArray& samples, bool extensible = false)
{
    // A plain format block takes 16 bytes; the extensible one takes 40, and what is not written
    // below stays zero.
    QByteArray fmt(extensible ? 40 : 16, '\0');
    auto* f = reinterpret_cast<uchar*>(fmt.data());
    // An extensible file carries the marker 0xFFFE here and its real tag at offset 24, so a parser
    // that reads only this field cannot tell PCM from float.
    qToLittleEndian<quint16>(extensible ? 0xFFFE : tag, f);
    qToLittleEndian<quint16>(channels, f + 2);
    qToLittleEndian<quint32>(rate, f + 4);
    // Bytes per second: 22050 Hz, 2 channels and 16 bits give 88200.
    qToLittleEndian<quint32>(rate * channels * bits / 8, f + 8);
    qToLittleEndian<quint16>(channels * bits / 8, f + 12);
    qToLittleEndian<quint16>(bits, f + 14);
    if (extensible) {
        // The length of the extension after this field: 40 - 16 - 2 = 22.
        qToLittleEndian<quint16>(22, f + 16);
        qToLittleEndian<quint16>(tag, f + 24);
    }
    auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray c(id, 4);
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(body.size(), size.data());
        // Chunks start on even offsets, so an odd body gets a padding byte that the size field
        // does not count.
        return c + size + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    // The LIST chunk ahead of the format makes the parser walk the chunks by their sizes instead
    // of relying on fixed offsets. It adds 8 + 6 = 14 bytes, so the samples of a plain file start
    // at 58, not 44.
    const QByteArray body = QByteArray("WAVE") + chunk("LIST", "INFOxx") + chunk("fmt ", fmt) + chunk("data", samples);
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(body.size(), size.data());
    return "RIFF" + size + body;
}

// `seconds` of a sine at `hz`, as interleaved float samples on every channel.
QByteArray floatSine(int rate, int channels, double hz, double seconds, float amplitude = 0.5f)
{
    QByteArray out;
    const int frames = int(rate * seconds);
    for (int i = 0; i < frames; ++i) {
        const float v = amplitude * float(std::sin(2 * pi * hz * i / rate));
        // Every channel gets the same value, so averaging them to mono leaves the level as it was.
        for (int c = 0; c < channels; ++c) out.append(reinterpret_cast<const char*>(&v), 4);
    }
    return out;
}

// Root mean square of the samples in [from, to), scaled so that full scale is 1.0. The range must
// not be empty, as its length is the divisor.
double rms(const QVector<int16_t>& samples, qsizetype from, qsizetype to)
{
    double sum = 0;
    for (qsizetype i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from)) / 32768.0;
}

}  // namespace

TEST(SpeechRecognizerAudio, ReadsTheShapesOfWavFiles)
{
    struct Case { quint16 tag; int bits; bool extensible; SampleFormat format; } cases[] = {
        {1, 8, false, SampleFormat::uint8},   {1, 16, false, SampleFormat::int16}, {1, 24, false, SampleFormat::int24},
        {1, 32, false, SampleFormat::int32},  {3, 32, false, SampleFormat::float32}, {1, 16, true, SampleFormat::int16},
        {3, 32, true, SampleFormat::float32},
    };
    for (const Case& c : cases) {
        // Bytes in one stereo frame: 6 for 24 bits, so that case holds 132300 bytes of whole
        // frames and the stray one must be dropped.
        const int frame = 2 * c.bits / 8;
        const QByteArray samples(frame * 22050 + 1, '\x01');  // a stray byte that is no whole frame
        QString error;
        const auto wav = parseWav(wavFile(c.tag, 22050, 2, c.bits, samples, c.extensible), &error);
        ASSERT_TRUE(wav) << c.bits << " " << error.toStdString();
        EXPECT_EQ(wav->shape.format, c.format);
        EXPECT_EQ(wav->shape.rate, 22050);
        EXPECT_EQ(wav->shape.channels, 2);
        EXPECT_EQ(wav->samples.size(), frame * 22050);
        EXPECT_DOUBLE_EQ(wav->seconds(), 1.0);
    }
}

TEST(SpeechRecognizerAudio, RefusesWhatIsNoPcmWav)
{
    // The cut case keeps 44 + 14 - 8 = 50 bytes: 12 of RIFF header, 14 of LIST and 24 of format,
    // ending just before the data chunk.
    const QByteArray pcm(100, '\0');
    struct Case { QByteArray bytes; const char* why; } cases[] = {
        {"OggS\0\0\0\0\0\0\0\0\0\0", "not a WAV file"},
        {wavFile(2, 8000, 1, 4, pcm), "a WAV sample format other than PCM or 32-bit float"},
        {wavFile(1, 8000, 1, 12, pcm), "a WAV sample format other than PCM or 32-bit float"},
        {wavFile(1, 8000, 1, 16, pcm).left(44 + 14 - 8), "a WAV file without samples"},
        {wavFile(1, 8000, 0, 16, pcm), "a WAV file with an odd rate or channel count"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(parseWav(c.bytes, &error)) << c.why;
        EXPECT_EQ(error, c.why);
    }
}

TEST(SpeechRecognizerAudio, TheLengthOfACutFileComesFromItsRealSize)
{
    // 96000 bytes of samples after a 58-byte header. The data chunk still announces all of them
    // when only 1000 bytes are parsed, so the length must follow the size passed in: 16000 bytes
    // fewer leave 80000 / 32000 = 2.5 seconds.
    const QByteArray file = wavFile(1, 16000, 1, 16, QByteArray(16000 * 2 * 3, '\0'));
    const auto head = parseWav(file.left(1000));
    ASSERT_TRUE(head);
    EXPECT_DOUBLE_EQ(head->secondsIn(file.size()), 3.0);
    EXPECT_DOUBLE_EQ(head->secondsIn(file.size() - 16000), 2.5);
}

TEST(SpeechRecognizerAudio, ConvertsToSixteenKilohertzMonoKeepingSpeechAndDroppingWhatCannotBeHeld)
{
    // Output at 16 kHz can hold tones below 8000 Hz. Without a filter the two higher ones would
    // not vanish but fold back into the speech range, 12000 Hz to 4000 and 10500 Hz to 5500.
    struct Case { int rate; int channels; double hz; bool kept; } cases[] = {
        {48000, 2, 440, true}, {44100, 1, 1000, true}, {22050, 1, 3000, true}, {16000, 1, 440, true},
        {8000, 1, 440, true},  {48000, 1, 12000, false}, {44100, 2, 10500, false},
    };
    for (const Case& c : cases) {
        Converter converter({c.rate, c.channels, SampleFormat::float32});
        QVector<int16_t> out = converter.push(floatSine(c.rate, c.channels, c.hz, 1.0));
        out += converter.finish();
        EXPECT_NEAR(out.size(), 16000, 2) << c.rate;
        const double level = rms(out, 2000, 14000);  // away from the edges
        if (c.kept) {
            // The level of a sine is its amplitude over the square root of two, here about 0.354.
            EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.03) << c.rate << " " << c.hz;
        }
        else EXPECT_LT(level, 0.01) << c.rate << " " << c.hz;
    }
}

TEST(SpeechRecognizerAudio, PiecesOfAnySizeGiveTheSameSamplesAsOneWhole)
{
    QByteArray pcm;
    for (int i = 0; i < 44100; ++i) {
        const qint16 v = qint16(10000 * std::sin(2 * pi * 300 * i / 44100.0));
        // The right channel is the left one inverted at half strength, so the channels are
        // distinct and an even mix does not cancel: 10000 and -5000 average 2500.
        const qint16 w = qint16(-v / 2);
        pcm.append(reinterpret_cast<const char*>(&v), 2).append(reinterpret_cast<const char*>(&w), 2);
    }
    const Shape shape{44100, 2, SampleFormat::int16};
    Converter whole(shape);
    QVector<int16_t> expected = whole.push(pcm);
    expected += whole.finish();

    Converter pieces(shape);
    QVector<int16_t> got;
    // The sizes run 1, 4, 13, 40, 121, 364, 72 and so on, never above 1021. Many are no multiple
    // of the 4-byte frame, so cuts fall inside frames and samples, and the converter has to carry
    // the remainder into the next push.
    for (qsizetype at = 0, step = 1; at < pcm.size(); at += step, step = step * 3 % 1021 + 1)
        got += pieces.push(pcm.constData() + at, std::min(step, pcm.size() - at));
    got += pieces.finish();
    EXPECT_EQ(got, expected);
}
