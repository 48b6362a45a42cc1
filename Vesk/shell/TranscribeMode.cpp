/*
 * Transcribes audio files one after another and prints a line for each as its answer comes. run()
 * checks the recogniser, then blocks in a local event loop while Transcription::next() handles a
 * file and queues the following one. The loop's exit code is the status: 0 after the last file, 1
 * when the time limit strikes first.
 */
#include "shell/TranscribeMode.h"

#include "platform/SpeechRecognizer.h"
#include "voice/VoiceTranscription.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

struct Transcription {
    QStringList files;
    SpeechRecognizer* recognizer = nullptr;
    FILE* out = nullptr;
    // The loop lives on the stack of run(), so this turns null once run() returns. An answer that
    // comes after the time limit is recognised by that and dropped.
    QPointer<QEventLoop> loop;

    // self keeps the state alive while an answer is pending, even past the end of run(). With two
    // files i goes 0, 1, 2, and 2 equals the size, which ends the loop with 0.
    void next(const std::shared_ptr<Transcription>& self, int i)
    {
        if (!loop) return;
        if (i == files.size()) {
            loop->exit(0);
            return;
        }
        VoiceTranscription::run(files.at(i), *recognizer, {}, [self, i](const QString& text) {
            if (!self->loop) return;
            const QString line = QFileInfo(self->files.at(i)).fileName() + QStringLiteral(" → ") + text + QLatin1Char('\n');
            // Written as UTF-8 whatever the locale, and flushed so finished lines are out even if
            // a later file runs into the limit.
            std::fputs(line.toUtf8().constData(), self->out);
            std::fflush(self->out);
            // The next file starts from the event loop, not inside this answer.
            QTimer::singleShot(0, self->loop, [self, i] { self->next(self, i + 1); });
        });
    }
};

}  // namespace

int TranscribeMode::run(const QStringList& files, FILE* out, FILE* err)
{
    return run(files, SpeechRecognizer::shared(), out, err);
}

int TranscribeMode::run(const QStringList& files, SpeechRecognizer& recognizer, FILE* out, FILE* err)
{
    // With no files the recogniser is not even asked, so this succeeds where it could not work.
    if (files.isEmpty()) return 0;
    // An empty line for each file would read as silence: a recogniser that cannot work is said.
    if (!recognizer.authorized() || !recognizer.isAvailable()) {
        // A missing permission is named before any other reason. If the recogniser gives no
        // reason, the message ends without the colon.
        const QString why = recognizer.authorized() ? recognizer.unavailableReason() : QStringLiteral("it is not allowed");
        const QString line = QStringLiteral("Vesk: --transcribe: speech recognition is unavailable")
                             + (why.isEmpty() ? QString() : QStringLiteral(": ") + why) + QLatin1Char('\n');
        std::fputs(line.toLocal8Bit().constData(), err);
        std::fflush(err);
        return 1;
    }
    QEventLoop loop;
    auto state = std::make_shared<Transcription>();
    state->files = files;
    state->recognizer = &recognizer;
    state->out = out;
    state->loop = &loop;
    // Armed before the first file starts, so the limit spans all files together. Both timers have
    // the loop as context and cannot fire after it is gone.
    QTimer::singleShot(limitSeconds * 1000, &loop, [&loop] { loop.exit(1); });
    QTimer::singleShot(0, &loop, [state] { state->next(state, 0); });
    return loop.exec();
}
