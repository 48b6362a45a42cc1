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
    QPointer<QEventLoop> loop;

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
            std::fputs(line.toUtf8().constData(), self->out);
            std::fflush(self->out);
            // The next file starts from the event loop, not inside this answer.
            QTimer::singleShot(0, self->loop, [self, i] { self->next(self, i + 1); });
        });
    }
};

}  // namespace

int TranscribeMode::run(const QStringList& files, FILE* out)
{
    return run(files, SpeechRecognizer::shared(), out);
}

int TranscribeMode::run(const QStringList& files, SpeechRecognizer& recognizer, FILE* out)
{
    if (files.isEmpty()) return 0;
    QEventLoop loop;
    auto state = std::make_shared<Transcription>();
    state->files = files;
    state->recognizer = &recognizer;
    state->out = out;
    state->loop = &loop;
    QTimer::singleShot(limitSeconds * 1000, &loop, [&loop] { loop.exit(1); });
    QTimer::singleShot(0, &loop, [state] { state->next(state, 0); });
    return loop.exec();
}
