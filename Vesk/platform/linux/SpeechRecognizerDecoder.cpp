/*
 * Runs pocketsphinx over 16-bit samples, either live on a thread of its own or in one blocking
 * call. For live use, start() launches run(), feed() queues blocks under m_mutex, and run()
 * decodes them in order and reports text. end() lets the queue run dry before the final report;
 * cancel() empties it and ends the thread without one. decodeAll() does the same work on the
 * caller's thread, with no queue.
 */
#include "platform/linux/SpeechRecognizerDecoder.h"

#include <QFileInfo>
#include <pocketsphinx.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/err.h>

#include <iterator>
#include <mutex>
#include <thread>

namespace {

QString modelFile(const char* name)
{
    return QStringLiteral(VESK_SPEECH_MODEL_DIR "/en-us/") + QLatin1String(name);
}

// One recogniser with one utterance, opened by the constructor and closed by finish(). If the
// model fails to load, ps stays null, and process(), hypothesis() and finish() must not be called.
struct Decoder {
    // The parsed configuration may point into its arguments: they live as long as it.
    QByteArray hmm = modelFile("en-us").toLocal8Bit();
    QByteArray lm = modelFile("en-us.lm.bin").toLocal8Bit();
    QByteArray dict = modelFile("cmudict-en-us.dict").toLocal8Bit();
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;

    Decoder()
    {
        // The library's log is one global FILE that each decoder's "-logfn" would reopen
        // and close unlocked: two decoders starting at once raced on it. It is turned
        // off once instead.
        static std::once_flag quiet;
        std::call_once(quiet, [] { err_set_logfp(nullptr); });
        // Parsed from a list, not the variadic form: the library is opened on use, and a
        // variadic call cannot be handed on. The first entry stands for a program's name.
        char* arguments[] = {const_cast<char*>("vesk"), const_cast<char*>("-hmm"), hmm.data(), const_cast<char*>("-lm"),
                             lm.data(), const_cast<char*>("-dict"), dict.data()};
        config = cmd_ln_parse_r(nullptr, ps_args(), int32(std::size(arguments)), arguments, TRUE);
        if (config) ps = ps_init(config);
        if (ps) ps_start_utt(ps);
    }
    ~Decoder()
    {
        if (ps) ps_free(ps);
        if (config) cmd_ln_free_r(config);
    }
    // A copy would free both handles a second time.
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    void process(const QVector<int16_t>& samples)
    {
        // The two FALSE flags ask for the search to run now and say that more audio may follow.
        if (!samples.isEmpty()) ps_process_raw(ps, samples.constData(), size_t(samples.size()), FALSE, FALSE);
    }
    QString hypothesis()
    {
        int32 score = 0;
        const char* hyp = ps_get_hyp(ps, &score);
        // Null means nothing recognised so far. The text belongs to the decoder, so it is copied
        // at once.
        return hyp ? QString::fromUtf8(hyp) : QString();
    }
    QString finish()
    {
        // Ending the utterance works through the audio still held back, so the final text is read
        // after it.
        ps_end_utt(ps);
        return hypothesis();
    }
};

}  // namespace

bool SpeechRecognizerDecoder::modelInstalled()
{
    return QFileInfo(modelFile("en-us")).isDir() && QFileInfo(modelFile("en-us.lm.bin")).isFile()
           && QFileInfo(modelFile("cmudict-en-us.dict")).isFile();
}

std::shared_ptr<SpeechRecognizerDecoder> SpeechRecognizerDecoder::start(bool partialResults, Report report, Decoded decoded)
{
    auto decoder = std::make_shared<SpeechRecognizerDecoder>();
    decoder->m_partials = partialResults;
    decoder->m_report = std::move(report);
    decoder->m_decoded = std::move(decoded);
    // The callbacks are set before this, as run() reads them without the lock. The thread holds
    // its own reference: dropping the returned pointer does not stop it, only end() or cancel()
    // does.
    std::thread([decoder] { decoder->run(); }).detach();
    return decoder;
}

void SpeechRecognizerDecoder::feed(QVector<int16_t> samples)
{
    if (samples.isEmpty()) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_ended || m_cancelled) return;
        m_queue.push_back(std::move(samples));
    }
    m_wake.notify_one();
}

void SpeechRecognizerDecoder::end()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_wake.notify_one();
}

void SpeechRecognizerDecoder::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        // A block already being decoded runs to its end, but its text is not reported.
        m_queue.clear();
    }
    m_wake.notify_one();
}

void SpeechRecognizerDecoder::run()
{
    Decoder decoder;
    if (!decoder.ps) {
        std::unique_lock lock(m_mutex);
        if (!m_cancelled) {
            lock.unlock();
            m_report(std::nullopt, true);
        }
        return;
    }
    QString last;
    while (true) {
        std::unique_lock lock(m_mutex);
        // The condition also covers blocks queued while the model was still loading, whose wake-up
        // came before anyone waited.
        m_wake.wait(lock, [this] { return m_cancelled || m_ended || !m_queue.empty(); });
        if (m_cancelled) return;
        // The end counts only once the queue is empty: three blocks fed before end() are all
        // decoded first.
        if (m_queue.empty() && m_ended) {
            lock.unlock();
            m_report(decoder.finish(), true);
            return;
        }
        QVector<int16_t> samples = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        // Decoded without the lock, so feed() does not wait for the decoder.
        decoder.process(samples);
        if (m_partials) {
            const QString now = decoder.hypothesis();
            if (now != last) {
                last = now;
                // Held across the report, so none starts after cancel() has returned. The callback
                // must therefore not call feed(), end() or cancel() itself: the mutex would
                // deadlock.
                std::lock_guard again(m_mutex);
                if (!m_cancelled) m_report(now, false);
            }
        }
        if (m_decoded) m_decoded(samples.size());
    }
}

std::optional<QString> SpeechRecognizerDecoder::decodeAll(const QVector<int16_t>& samples)
{
    Decoder decoder;
    // Nothing means the decoder could not be set up; an empty string means no words were
    // recognised.
    if (!decoder.ps) return std::nullopt;
    decoder.process(samples);
    return decoder.finish();
}
