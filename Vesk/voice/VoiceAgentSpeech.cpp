// Where the voice agent's answers are spoken: the program's one voice.
#include "voice/Voice.h"
#include "voice/VoiceAgent.h"

VoiceAgent::Speech VoiceAgent::systemSpeech()
{
    // The lambdas keep a reference to this Voice, so it must outlive the returned Speech.
    Voice& voice = Voice::shared();
    Speech speech;
    speech.stop = [&voice] { voice.stop(); };
    speech.begin = [&voice](const QString& id) { voice.beginSpeaking(id); };
    speech.append = [&voice](const QString& piece) { voice.appendSpeech(piece); };
    speech.end = [&voice] { voice.endSpeaking(); };
    speech.speakingID = [&voice] {
        // Voice reports silence as an empty string, while Speech promises no value at all, so the
        // one is turned into the other.
        const QString id = voice.speakingID();
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    };
    return speech;
}
