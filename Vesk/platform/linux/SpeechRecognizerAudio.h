#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

// What the recogniser hears: 16 kHz mono signed 16-bit samples. Audio from the
// microphone or a file comes in whatever shape the device or file has and is
// turned into that here.
namespace SpeechRecognizerAudio {

constexpr int rate = 16000;

enum class SampleFormat { uint8, int16, int24, int32, float32 };

struct Shape {
    int rate = 0;
    int channels = 0;
    SampleFormat format = SampleFormat::int16;
    int bytesPerFrame() const;
};

// A WAV file's shape and its sample bytes (the "data" chunk, cut to whole frames).
struct Wav {
    Shape shape;
    QByteArray samples;      // as many as the bytes given hold
    qint64 dataOffset = 0;   // where the samples start in the file
    qint64 declaredBytes = 0;  // the samples' size as the header gives it
    double seconds() const;
    // How long the whole file plays, from its header and its real size.
    double secondsIn(qint64 fileSize) const;
};

// Reads a RIFF/WAVE file with PCM (8, 16, 24 or 32 bits) or 32-bit float
// samples, also in a WAVE_FORMAT_EXTENSIBLE header. Nothing, with the reason
// in `error`, for anything else.
std::optional<Wav> parseWav(const QByteArray& bytes, QString* error = nullptr);

// A streaming converter to the recogniser's shape: the channels are averaged,
// and the rate is changed through a windowed-sinc low-pass, so a 44.1 or 48 kHz
// microphone does not fold its highs into the speech band. Bytes may be pushed
// in pieces of any size; a frame split across pushes is kept for the next one.
class Converter {
public:
    explicit Converter(const Shape& from);
    QVector<int16_t> push(const char* data, qsizetype size);
    QVector<int16_t> push(const QByteArray& bytes) { return push(bytes.constData(), bytes.size()); }
    // The samples still held back for the filter's look-ahead.
    QVector<int16_t> finish();

private:
    QVector<int16_t> drain(bool final);

    Shape m_from;
    QByteArray m_partial;   // the bytes of a frame not yet whole
    QVector<float> m_mono;  // input samples not yet behind the filter
    double m_position = 0;  // the next output's place in m_mono, in input samples
    double m_step = 1;      // input samples per output sample
    double m_cutoff = 1;    // the low-pass corner as a share of the input's Nyquist frequency
};

}  // namespace SpeechRecognizerAudio
