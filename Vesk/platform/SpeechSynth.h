#pragma once
#include "platform/Service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// One installed system voice.
struct SystemVoice {
    QString id;        // the synthesizer's own handle for it
    QString name;
    QString language;  // BCP 47, "en-US"
    int quality = 1;   // 1 default, 2 enhanced, 3 premium
    bool novelty = false;

    bool operator==(const SystemVoice&) const = default;
};

// The system speech synthesizer. On Linux each utterance is rendered by flite
// (espeak-ng where flite is missing) and played through WavPlayer, one at a
// time in the order given; espeak-ng writes speech into a WAV file for others.
// Main thread only.
class SpeechSynth : public QObject, public Service<SpeechSynth> {
    Q_OBJECT
public:
    static std::unique_ptr<SpeechSynth> makeNative();

    // Every installed voice, in the synthesizer's order.
    virtual QList<SystemVoice> voices() = 0;
    // Queues one utterance behind those already given. An empty voice id speaks
    // with the synthesizer's default voice.
    virtual void speak(const QString& text, const QString& voiceId) = 0;
    // An utterance is being spoken or waits for its turn.
    virtual bool isSpeaking() const = 0;
    // Silences at once (not at a word's end) and forgets the queue; no
    // finished() comes for what was cut off.
    virtual void stop() = 0;
    // Speaks the text into a WAV file at `target`, with the voice or the default
    // one; whether the file was made. A failure leaves no file behind.
    virtual QCoro::Task<bool> render(QString text, std::optional<SystemVoice> voice, QString target) = 0;

Q_SIGNALS:
    // One utterance has been spoken to its end.
    void finished();
};
