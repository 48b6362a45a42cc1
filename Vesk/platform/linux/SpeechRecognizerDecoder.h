#pragma once
#include <QString>
#include <QVector>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A pocketsphinx decoder on a thread of its own, fed 16 kHz mono samples. The
// thread loads the model (about a second) while the first samples wait in the
// queue, so the start of a dictation is not lost. It ends by itself after the
// final result or a cancel; nobody waits for it.
class SpeechRecognizerDecoder {
public:
    // Called on the decoder's thread: a text (nothing after a failure) and whether it is the last.
    using Report = std::function<void(const std::optional<QString>& text, bool isFinal)>;
    // Called on the decoder's thread once samples fed are decoded, after the report they led to.
    using Decoded = std::function<void(qsizetype samples)>;

    // Whether the model's files are installed.
    static bool modelInstalled();
    // Whether the decoder's library opens; said once when it does not.
    static bool libraryLoads();

    static std::shared_ptr<SpeechRecognizerDecoder> start(bool partialResults, Report report, Decoded decoded = {});

    void feed(QVector<int16_t> samples);
    void end();     // the audio is complete: report the final text
    void cancel();  // report nothing more

    // Decodes samples on the calling thread: the final text, or nothing when
    // the model does not load.
    static std::optional<QString> decodeAll(const QVector<int16_t>& samples);

private:
    void run();

    bool m_partials = true;
    Report m_report;
    Decoded m_decoded;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QVector<int16_t>> m_queue;
    bool m_ended = false;
    bool m_cancelled = false;
};
