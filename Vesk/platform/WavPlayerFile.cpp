/*
 * Reads the bytes of a WAV file into an audio format and its PCM data, then answers from those two
 * for length, single samples, loudness and a copy in another format. Parsing walks the file's
 * chunks and accepts just the sample kinds that can be decoded here. Metering and conversion read
 * samples as doubles of nominal range -1 to 1, so the arithmetic is the same for each stored
 * format; conversion scales them back on writing.
 */
#include "platform/WavPlayerFile.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr quint16 pcmTag = 1;
constexpr quint16 floatTag = 3;
constexpr quint16 extensibleTag = 0xFFFE;

bool fail(QString* error, const char* why)
{
    if (error) *error = QString::fromLatin1(why);
    return false;
}

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }

// Float is taken at 32 bits and PCM at 8, 16 or 32; anything else, 24-bit PCM included, gives
// nothing and makes the parse fail. In WAV, 8-bit samples are unsigned and wider ones signed.
std::optional<QAudioFormat::SampleFormat> sampleFormat(quint16 tag, quint16 bits)
{
    if (tag == floatTag) return bits == 32 ? std::optional(QAudioFormat::Float) : std::nullopt;
    if (tag != pcmTag) return std::nullopt;
    switch (bits) {
    case 8: return QAudioFormat::UInt8;
    case 16: return QAudioFormat::Int16;
    case 32: return QAudioFormat::Int32;
    default: return std::nullopt;
    }
}

void store(char* at, QAudioFormat::SampleFormat format, double value)
{
    // Float sources may exceed full scale. Without the clamp, 1.5 would become 49151, which does
    // not fit a qint16.
    value = std::clamp(value, -1.0, 1.0);
    switch (format) {
    case QAudioFormat::UInt8: *reinterpret_cast<quint8*>(at) = quint8(std::lround(value * 127.0 + 128.0)); break;
    case QAudioFormat::Int16: qToLittleEndian<qint16>(qint16(std::lround(value * 32767.0)), at); break;
    case QAudioFormat::Int32: qToLittleEndian<qint32>(qint32(std::llround(value * 2147483647.0)), at); break;
    case QAudioFormat::Float: {
        const float f = float(value);
        std::memcpy(at, &f, sizeof f);
        break;
    }
    default: break;
    }
}

}  // namespace

std::optional<WavPlayerFile> WavPlayerFile::parse(const QByteArray& bytes, QString* error)
{
    const char* d = bytes.constData();
    if (bytes.size() < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        fail(error, "not a WAV file");
        return std::nullopt;
    }
    std::optional<QAudioFormat> format;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qsizetype(u32(d + at + 4));
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) break;
            quint16 tag = u16(d + body);
            const quint16 channels = u16(d + body + 2);
            const quint32 rate = u32(d + body + 4);
            const quint16 bits = u16(d + body + 14);
            // An extensible header keeps the real tag in the first two bytes of its subformat
            // GUID, 24 bytes into the chunk.
            if (tag == extensibleTag && size >= 40 && body + 26 <= bytes.size()) tag = u16(d + body + 24);
            const auto kind = sampleFormat(tag, bits);
            if (!kind || channels == 0 || rate == 0) {
                fail(error, "WAV audio of a kind this player does not play");
                return std::nullopt;
            }
            format.emplace();
            format->setSampleFormat(*kind);
            format->setChannelCount(channels);
            format->setSampleRate(int(rate));
        } else if (id == "data") {
            // Samples cannot be cut into frames before their format is known, so data ahead of
            // "fmt " ends in the error below.
            if (!format) break;
            // A writer that streamed the file may have left the size unset: take what is there.
            const qsizetype available = std::min<qsizetype>(size, bytes.size() - body);
            const qsizetype frameBytes = format->bytesPerFrame();
            WavPlayerFile file;
            file.format = *format;
            // Drops a partial last frame: with 16-bit stereo, 1003 bytes become 1000. The divisor
            // is not zero, as zero channels and unknown kinds were refused above.
            file.pcm = bytes.mid(body, available - available % frameBytes);
            return file;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte that it does not
        // count: a 5-byte chunk at 12 puts the next at 26.
        at = body + size + (size & 1);
    }
    fail(error, format ? "WAV file without audio data" : "WAV file without a format");
    return std::nullopt;
}

qint64 WavPlayerFile::frames() const
{
    const int frameBytes = format.bytesPerFrame();
    return frameBytes > 0 ? pcm.size() / frameBytes : 0;
}

qint64 WavPlayerFile::durationUs() const
{
    return format.sampleRate() > 0 ? frames() * 1000000 / format.sampleRate() : 0;
}

// Nothing is checked here: the caller keeps frame below frames() and channel below the format's
// channel count.
double WavPlayerFile::sample(qint64 frame, int channel) const
{
    const char* at = pcm.constData() + frame * format.bytesPerFrame() + channel * format.bytesPerSample();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8: return (double(*reinterpret_cast<const quint8*>(at)) - 128.0) / 128.0;
    case QAudioFormat::Int16: return double(qFromLittleEndian<qint16>(at)) / 32768.0;
    case QAudioFormat::Int32: return double(qFromLittleEndian<qint32>(at)) / 2147483648.0;
    case QAudioFormat::Float: {
        float f = 0;
        std::memcpy(&f, at, sizeof f);
        // A NaN or infinity counts as silence, or one bad sample would spoil a whole metering sum
        // and reach the rounding in store().
        return std::isfinite(f) ? double(f) : 0.0;
    }
    default: return 0.0;
    }
}

// Decibels relative to full scale, from the first channel over the window that ends at atUs. At
// 48000 Hz, 100000 and 50000 give frames 2400 to 4799; an RMS of 0.5 gives about -6. Silence or an
// empty window gives the floor, -160.
double WavPlayerFile::averagePower(qint64 atUs, qint64 windowUs) const
{
    const qint64 rate = format.sampleRate();
    const qint64 last = std::min(frames(), atUs * rate / 1000000);
    const qint64 first = std::max<qint64>(0, (atUs - windowUs) * rate / 1000000);
    if (last <= first) return -160.0;
    double sum = 0;
    for (qint64 f = first; f < last; ++f) {
        const double s = sample(f, 0);
        sum += s * s;
    }
    const double rms = std::sqrt(sum / double(last - first));
    return rms > 0 ? std::max(-160.0, 20.0 * std::log10(rms)) : -160.0;
}

WavPlayerFile WavPlayerFile::convertedTo(const QAudioFormat& target) const
{
    WavPlayerFile out;
    out.format = target;
    const qint64 inFrames = frames();
    if (inFrames == 0 || target.sampleRate() <= 0 || target.channelCount() <= 0) return out;
    const qint64 outFrames = inFrames * target.sampleRate() / format.sampleRate();
    const int channels = format.channelCount();
    out.pcm.resize(outFrames * target.bytesPerFrame());
    char* at = out.pcm.data();
    for (qint64 f = 0; f < outFrames; ++f) {
        // Linear interpolation between the two nearest source frames. From 44100 to 48000 Hz,
        // output frame 1 lies at 0.91875: 0.08125 of frame 0 plus 0.91875 of frame 1.
        const double source = double(f) * format.sampleRate() / target.sampleRate();
        const qint64 before = std::min<qint64>(qint64(source), inFrames - 1);
        // Past the last source frame there is no neighbour, so that frame stands in for it.
        const qint64 after = std::min<qint64>(before + 1, inFrames - 1);
        const double weight = source - double(before);
        for (int c = 0; c < target.channelCount(); ++c) {
            // Surplus target channels repeat the last source channel, so mono reaches both sides
            // of stereo; surplus source channels are dropped, not mixed in.
            const int from = std::min(c, channels - 1);
            const double value = sample(before, from) * (1.0 - weight) + sample(after, from) * weight;
            store(at, target.sampleFormat(), value);
            at += target.bytesPerSample();
        }
    }
    return out;
}
