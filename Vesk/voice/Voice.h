// voice/: speech in and out: dictation and transcription, speech through Kokoro or
// the system voice, the text for the ear and how names are said, the engine's live
// sessions, and the push-to-talk voice agent.

#pragma once
#include "platform/SettingKey.h"
#include "platform/SpeechRecognizer.h"
#include "platform/SpeechSynth.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class Kokoro;
class VoiceDictation;

namespace VoiceSettings {
// Empty for the default voice, or "kokoro:" and a Kokoro voice name.
inline const SettingKey<QString> voiceID{"voiceID", {}};
// Read chat replies aloud when they arrive.
inline const SettingKey<bool> autoSpeak{"autoSpeak", false};
}  // namespace VoiceSettings

// Speech in and out: dictation from the microphone with the words heard so far,
// transcription of audio files, the rewrites that turn a text written for the
// screen into one for the ear, and speech: whole texts, answers streamed a
// phrase at a time, rendering into WAV files, through Kokoro when its model is
// installed, else the system synthesizer. Confined to the main thread, except
// the two rewrites, which keep no state and may run on any thread.
class Voice : public QObject {
    Q_OBJECT
public:
    static Voice& shared();
    // Speaks with the shared synthesizer and Kokoro.
    explicit Voice(SpeechRecognizer& recognizer, QObject* parent = nullptr);
    Voice(SpeechRecognizer& recognizer, SpeechSynth& synth, Kokoro& kokoro, QObject* parent = nullptr);
    ~Voice() override;

    // Dictation: start, then finish once; the callback gets the final text,
    // trimmed, 0.8 s after the finish at the latest.
    bool listening() const;
    QString heard() const;
    void startListening();
    void finishListening(std::function<void(const QString& text)> callback);
    SpeechRecognizer& recognizer() const { return m_recognizer; }
    VoiceDictation& dictation() const { return *m_dictation; }

    // The text spoken in an audio file, trimmed; empty when recognition is not
    // allowed or available, when the recogniser fails, or when it has no answer
    // within a minute plus the file's length.
    static QCoro::Task<QString> transcribe(QString file);


    // --- speech out (Voice.cpp) ---

    // The caller's id of the item being spoken; empty while silent.
    QString speakingID() const { return m_speakingID.value_or(QString()); }
    // Stops whatever speaks, then speaks the text; speakingID() is `id` until it ends.
    void speak(const QString& text, const QString& id);
    // A streamed answer: open it, add pieces in order as they arrive, close it.
    void beginSpeaking(const QString& id);
    void appendSpeech(const QString& piece);
    void endSpeaking();
    // Silences everything at once.
    void stop();

    // The stored choice: empty for the default, or "kokoro:" and a voice name.
    QString voiceID() const { return m_voiceID; }
    void setVoiceID(const QString& id);
    // A Kokoro voice name for the agent of the current call; wins while installed.
    std::optional<QString> callVoice() const { return m_callVoice; }
    void setCallVoice(const std::optional<QString>& voice) { m_callVoice = voice; }

    // The Kokoro voice to speak with now; none without the model or a voice.
    std::optional<QString> kokoroVoice() const;
    // The English system voices, best first.
    static QList<SystemVoice> voices();
    // The voices for the next words: a Kokoro voice, else the best system voice
    // (none: the synthesizer's default).
    struct Pick {
        std::optional<QString> kokoro;
        std::optional<SystemVoice> system;
    };
    Pick pick() const;
    // A stored voice id as it may stay: a known Kokoro voice, or empty (which
    // is stored and logged when something else was there).
    static QString cleanVoiceID(const QString& stored);

    // The text as WAV files in the temporary folder, one per piece, in speaking
    // order; the caller owns and deletes them. A piece that fails is left out.
    QCoro::Task<QStringList> render(QString text);
    // One text through the system synthesizer into "vesk-tg-<UUID>.wav" in the
    // temporary folder; nothing when it could not be made.
    static QCoro::Task<std::optional<QString>> renderSystem(QString text, std::optional<SystemVoice> voice);

Q_SIGNALS:
    void listeningChanged(bool listening);
    void heardChanged(const QString& heard);
    void speakingIDChanged(const QString& id);
    void voiceIDChanged(const QString& id);

private:
    static QString prepare(const QString& text);
    void setSpeakingID(const std::optional<QString>& id);
    std::function<void()> endsWith(const QString& id);
    void synthFinished();

    SpeechRecognizer& m_recognizer;
    SpeechSynth& m_synth;
    Kokoro& m_kokoro;
    VoiceDictation* m_dictation;
    std::optional<QString> m_speakingID;
    QString m_voiceID;
    std::optional<QString> m_callVoice;
    std::optional<QString> m_streamID;
    bool m_streamKokoro = false;
};
