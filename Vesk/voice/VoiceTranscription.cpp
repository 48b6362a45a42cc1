/*
 * Transcribes one audio file and gives its caller one answer. run() either refuses at once with an
 * empty text or makes a Job, which owns the recogniser's task and the caller's callback. The time
 * limit and the final result both end in Job::answer(); the first to arrive wins, and the Job then
 * disposes of itself.
 */
#include "voice/VoiceTranscription.h"

#include "base/Log.h"
#include "voice/Pronounce.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <cmath>
#include <memory>

namespace VoiceTranscription {
namespace {

// One transcription in flight: its task, and the answer given exactly once.
class Job : public QObject {
public:
    std::unique_ptr<SpeechRecognizerTask> task;
    std::function<void(const QString&)> done;

    void answer(const QString& text)
    {
        // An empty `done` marks a Job already answered, so the loser of the race stops here.
        if (!done) return;
        const auto callback = std::move(done);
        done = nullptr;
        task.reset();
        // Deletion waits for the event loop: an answer may come from within recognizeFile, before
        // run() has stored the task in this Job.
        deleteLater();
        callback(text.trimmed());
    }
};

}  // namespace

void run(const QString& file, SpeechRecognizer& recognizer, VoiceDelay delay,
         std::function<void(const QString& text)> done)
{
    if (!recognizer.authorized() || !recognizer.isAvailable()) {
        Log::line(QStringLiteral("transcribe: speech recognition not allowed or unavailable"));
        done(QString());
        return;
    }
    if (!delay)
        delay = [](int ms, QObject* context, std::function<void()> then) {
            QTimer::singleShot(ms, context, std::move(then));
        };

    SpeechRecognizer::Request request;
    request.partialResults = false;
    request.punctuation = true;
    request.onDevice = recognizer.supportsOnDeviceRecognition();
    request.contextualStrings = Pronounce::vocabulary();

    auto* job = new Job;
    job->done = std::move(done);
    const double seconds = std::max(0.0, recognizer.duration(file).value_or(0.0));
    // An unknown or negative length counts as 0 and leaves the 60 s grace; 12.3 s rounds up to 13
    // and gives 73 s.
    const int limitSeconds = graceSeconds + int(std::ceil(seconds));
    delay(limitSeconds * 1000, job, [job, limitSeconds, name = QFileInfo(file).fileName()] {
        // Keeps the log from reporting a timeout for a file already answered.
        if (!job->done) return;
        Log::line(QStringLiteral("transcribe: no result for %1 within %2 s; gave up").arg(name).arg(limitSeconds));
        job->answer(QString());
    });
    job->task = recognizer.recognizeFile(file, request, job, [job](const std::optional<QString>& text, bool isFinal) {
        // Partial reports are ignored; the first final one (or failure) answers.
        if (!isFinal) return;
        job->answer(text.value_or(QString()));
    });
}

}  // namespace VoiceTranscription
