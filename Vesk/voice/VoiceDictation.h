#pragma once
#include "platform/SpeechRecognizer.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Runs `then` on the main thread after `ms` milliseconds while `context` lives.
// QTimer::singleShot in the program; tests hand in their own, to fire at will.
using VoiceDelay = std::function<void(int ms, QObject* context, std::function<void()> then)>;

// Dictation from the microphone: the words recognised so far while the user
// speaks (`heard`), and the final text handed to the caller of
// finishListening. States: idle, asking permission, hearing, finishing
// (a callback waits), delivered (idle again).
class VoiceDictation : public QObject {
    Q_OBJECT
public:
    // How long a finished dictation waits for the recogniser's final result.
    static constexpr int deliveryMs = 800;

    explicit VoiceDictation(SpeechRecognizer& recognizer, VoiceDelay delay = {}, QObject* parent = nullptr);
    ~VoiceDictation() override;

    bool listening() const { return m_listening; }
    QString heard() const { return m_heard; }
    bool finishing() const { return bool(m_onFinal); }

    // Begins a dictation; does nothing while one is in progress.
    void startListening();
    // Ends the dictation. The callback gets the final text (trimmed, maybe
    // empty) on the main thread, at the recogniser's final result or 0.8 s
    // later, whichever comes first. A second finish before that replaces the
    // waiting callback. Without a dictation in progress the callback is never called.
    void finishListening(std::function<void(const QString& text)> callback);

    // Run before every dictation, to silence the program's own speech.
    std::function<void()> beforeListening;

Q_SIGNALS:
    void listeningChanged(bool listening);
    void heardChanged(const QString& heard);

private:
    void permissionsAnswered(bool granted);
    void beginAudio();
    void results(const std::optional<QString>& text, bool isFinal);
    void deliver();
    void setListening(bool on);
    void setHeard(const QString& text);

    SpeechRecognizer& m_recognizer;
    VoiceDelay m_delay;
    bool m_listening = false;
    QString m_heard;
    std::function<void(const QString&)> m_onFinal;
    std::unique_ptr<SpeechRecognizerTask> m_task;
    // Each dictation's number: answers, results and timers of an earlier one change nothing.
    quint64 m_generation = 0;
};
