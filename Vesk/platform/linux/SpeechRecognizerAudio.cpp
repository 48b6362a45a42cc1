/*
 * Turns sound of many shapes into the recogniser's 16 kHz mono 16-bit samples. parseWav() walks a
 * file's chunks and yields its shape and sample bytes; a Converter built from that shape takes the
 * bytes through push() and gives its last samples from finish(). Both go through drain(), which
 * computes each output from the input samples on either side of it and carries the unused history
 * over to the next call.
 */
#include "platform/linux/SpeechRecognizerAudio.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace SpeechRecognizerAudio {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int tapsPerSide = 16;  // at the output's rate

int bytesOf(SampleFormat format)
{
    switch (format) {
    case SampleFormat::uint8: return 1;
    case SampleFormat::int16: return 2;
    case SampleFormat::int24: return 3;
    case SampleFormat::int32: return 4;
    case SampleFormat::float32: return 4;
    }
    return 2;
}

float sampleAt(const char* p, SampleFormat format)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    switch (format) {
    // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1.0 and 128 gives 0.
    case SampleFormat::uint8: return (float(u[0]) - 128.0f) / 128.0f;
    case SampleFormat::int16: return float(qFromLittleEndian<qint16>(u)) / 32768.0f;
    case SampleFormat::int24: {
        // The top byte goes through qint8 to carry the sign: FF FF FF becomes -1, not 16777215.
        const qint32 v = qint32(u[0] | (u[1] << 8) | (qint32(qint8(u[2])) << 16));
        return float(v) / 8388608.0f;
    }
    case SampleFormat::int32: return float(double(qFromLittleEndian<qint32>(u)) / 2147483648.0);
    case SampleFormat::float32: {
        const quint32 bits = qFromLittleEndian<quint32>(u);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // One NaN or infinity would spoil every output whose filter window covers it.
        return std::isfinite(f) ? f : 0.0f;
    }
    }
    return 0;
}

// The filter's reach to each side, in input samples. It grows as the cutoff falls: from 48 kHz the
// cutoff is about 0.317 and the reach 51; from 16 kHz it is 0.95 and 17.
int halfWidth(double cutoff)
{
    return int(std::ceil(tapsPerSide / cutoff));
}

}  // namespace

int Shape::bytesPerFrame() const
{
    return bytesOf(format) * channels;
}

double Wav::seconds() const
{
    const int frame = shape.bytesPerFrame();
    if (frame <= 0 || shape.rate <= 0) return 0;
    return double(samples.size() / frame) / shape.rate;
}

double Wav::secondsIn(qint64 fileSize) const
{
    const int frame = shape.bytesPerFrame();
    if (frame <= 0 || shape.rate <= 0) return 0;
    // The smaller of the declared size and what the file really holds. With samples at 44, 32000
    // bytes declared and a file of 16044, 16000 bytes count: half a second of 16 kHz 16-bit mono.
    // A file shorter than its offset counts as empty.
    const qint64 bytes = std::max<qint64>(0, std::min(declaredBytes, fileSize - dataOffset));
    return double(bytes / frame) / shape.rate;
}

std::optional<Wav> parseWav(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const char* why) -> std::optional<Wav> {
        if (error) *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    const auto* u = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 12 || std::memcmp(u, "RIFF", 4) != 0 || std::memcmp(u + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");

    std::optional<Shape> shape;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const quint32 size = qFromLittleEndian<quint32>(u + at + 4);
        const qsizetype body = at + 8;
        // Cut to the bytes at hand, so the head of a file alone can be parsed; declaredBytes keeps
        // the full size.
        const qsizetype available = std::min<qsizetype>(qsizetype(size), bytes.size() - body);
        if (std::memcmp(u + at, "fmt ", 4) == 0) {
            if (available < 16) return fail("a WAV format chunk that is too short");
            quint16 tag = qFromLittleEndian<quint16>(u + body);
            const int channels = qFromLittleEndian<quint16>(u + body + 2);
            const int rate = int(qFromLittleEndian<quint32>(u + body + 4));
            const int bits = qFromLittleEndian<quint16>(u + body + 14);
            if (tag == 0xFFFE && available >= 26) tag = qFromLittleEndian<quint16>(u + body + 24);  // the sub-format's first field
            Shape s;
            s.rate = rate;
            s.channels = channels;
            if (tag == 1 && bits == 8) s.format = SampleFormat::uint8;
            else if (tag == 1 && bits == 16) s.format = SampleFormat::int16;
            else if (tag == 1 && bits == 24) s.format = SampleFormat::int24;
            else if (tag == 1 && bits == 32) s.format = SampleFormat::int32;
            else if (tag == 3 && bits == 32) s.format = SampleFormat::float32;
            else return fail("a WAV sample format other than PCM or 32-bit float");
            // These limits also keep bytesPerFrame() above zero for the division below, and catch
            // a rate that turned negative in the cast to int.
            if (channels < 1 || channels > 32 || rate < 1000 || rate > 768000) return fail("a WAV file with an odd rate or channel count");
            shape = s;
        } else if (std::memcmp(u + at, "data", 4) == 0) {
            if (!shape) return fail("WAV samples before their format");
            Wav wav;
            wav.shape = *shape;
            const qsizetype frame = shape->bytesPerFrame();
            wav.samples = bytes.mid(body, available - available % frame);
            wav.dataOffset = body;
            wav.declaredBytes = size;
            return wav;
        }
        // Chunks are padded to an even length: a body of 5 bytes at 20 puts the next chunk at 26.
        at = body + qsizetype(size) + (size & 1);
    }
    return fail("a WAV file without samples");
}

Converter::Converter(const Shape& from) : m_from(from)
{
    // From 48 kHz the step is 3 input samples per output. The factor 0.95 puts the corner a little
    // below the lower of the two Nyquist frequencies, as the filter needs room to fall off.
    m_step = double(from.rate) / rate;
    m_cutoff = std::min(1.0, double(rate) / from.rate) * 0.95;
    // Silence before the first sample, so the first outputs have their history.
    m_mono.fill(0.0f, halfWidth(m_cutoff));
    // The first output sits exactly on the first real sample, just behind the silence.
    m_position = m_mono.size();
}

QVector<int16_t> Converter::push(const char* data, qsizetype size)
{
    const int frame = m_from.bytesPerFrame();
    const int width = bytesOf(m_from.format);
    if (frame <= 0) return {};
    // Joined to the bytes left from the last push, so frames stay aligned.
    m_partial.append(data, size);
    const qsizetype frames = m_partial.size() / frame;
    m_mono.reserve(m_mono.size() + frames);
    const char* p = m_partial.constData();
    for (qsizetype i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < m_from.channels; ++c) sum += sampleAt(p + c * width, m_from.format);
        m_mono.append(sum / float(m_from.channels));
        p += frame;
    }
    m_partial.remove(0, frames * frame);
    return drain(false);
}

QVector<int16_t> Converter::finish()
{
    // A frame still incomplete at the end can never be filled, so it is dropped.
    m_partial.clear();
    return drain(true);
}

QVector<int16_t> Converter::drain(bool final)
{
    const int width = halfWidth(m_cutoff);
    const qsizetype end = m_mono.size();
    // Zeros stand in for the look-ahead that will not come. `end` was taken before them, so no
    // output is centred in the padding.
    if (final) m_mono.append(QVector<float>(width + 1, 0.0f));
    QVector<int16_t> out;
    while (true) {
        const qsizetype centre = qsizetype(std::floor(m_position));
        // While streaming, stop as soon as the filter would reach past the samples received; the
        // next call resumes at this position.
        if (final ? m_position >= double(end) : centre + width >= m_mono.size()) break;
        double sum = 0;
        for (qsizetype k = centre - width + 1; k <= centre + width; ++k) {
            if (k < 0 || k >= m_mono.size()) continue;
            const double d = m_position - double(k);
            if (std::abs(d) >= width) continue;
            const double x = m_cutoff * d;
            const double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
            // A Hann window: 1 at the centre, 0 at `width`, so the cut-off sinc ends smoothly.
            const double window = 0.5 + 0.5 * std::cos(pi * d / width);
            // The factor m_cutoff offsets the sinc's greater width and keeps the level about
            // unchanged.
            sum += m_mono[k] * m_cutoff * sinc * window;
        }
        // The filter can overshoot on loud input; without the clamp the cast would wrap.
        out.append(int16_t(std::clamp(std::lround(sum * 32767.0), -32768L, 32767L)));
        m_position += m_step;
    }
    // Keep only the history the next outputs still need.
    const qsizetype drop = std::min<qsizetype>(qsizetype(std::floor(m_position)) - width, m_mono.size());
    if (drop > 0) {
        m_mono.remove(0, drop);
        // Moved by the same whole number as the samples, so the fraction survives: with a width of
        // 51, position 151.25 drops 100 and becomes 51.25.
        m_position -= double(drop);
    }
    // Back to the state the constructor set up, ready for another stream.
    if (final) {
        m_mono.clear();
        m_mono.fill(0.0f, width);
        m_position = width;
    }
    return out;
}

}  // namespace SpeechRecognizerAudio
