#pragma once
#include "platform/Service.h"
#include "platform/SpeechRecognizerFeed.h"
#include "platform/SpeechRecognizerTask.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// Speech recognition for American English, on this computer (pocketsphinx on
// Linux). Every answer and result comes on the main thread, through the
// context object given: none comes once that object is gone.
class SpeechRecognizer : public Service<SpeechRecognizer> {
public:
    static std::unique_ptr<SpeechRecognizer> makeNative();

    // The name under which the recogniser is known to the engine and to stored files.
    static QString name() { return QStringLiteral("Apple"); }
    static QString locale() { return QStringLiteral("en-US"); }

    struct Request {
        bool partialResults = true;
        bool punctuation = true;
        bool onDevice = true;            // no audio may leave this computer
        QStringList contextualStrings;   // names and words to expect
    };

    // A result: the best transcription so far, or nothing (an error without
    // one), and whether it is the last.
    using Results = std::function<void(const std::optional<QString>& text, bool isFinal)>;

    // Whether recognition is allowed now, without asking anyone.
    virtual bool authorized() = 0;
    // Asks for speech recognition and the microphone; `granted` comes later.
    virtual void askPermissions(QObject* context, std::function<void(bool granted)> granted) = 0;
    // Whether the recogniser can work now (its model is installed).
    virtual bool isAvailable() = 0;
    // Why it cannot, with what to install; empty when it can or does not say.
    virtual QString unavailableReason() { return {}; }
    virtual bool supportsOnDeviceRecognition() = 0;

    // Starts hearing the shared microphone. Nothing, with the reason in `error`,
    // when the microphone does not start.
    virtual std::unique_ptr<SpeechRecognizerTask> listen(const Request& request, QObject* context, Results results,
                                                         QString* error) = 0;
    // A recognition of audio the caller hands in (a call's microphone tap).
    // Several may run at once: a call starts the next before the last has ended.
    // Destroying the last owner cancels it.
    virtual std::shared_ptr<SpeechRecognizerFeed> recognize(const Request& request, QObject* context,
                                                            Results results) = 0;
    // Recognises an audio file. A file that cannot be read or decoded gives one
    // final result without text.
    virtual std::unique_ptr<SpeechRecognizerTask> recognizeFile(const QString& path, const Request& request,
                                                                QObject* context, Results results) = 0;
    // How long the file plays, when its header tells; read on the calling thread.
    virtual std::optional<double> duration(const QString& path) = 0;
};
