// Where the voice agent's answers are spoken.
#include "voice/VoiceAgent.h"

#include "base/Log.h"

VoiceAgent::Speech VoiceAgent::systemSpeech()
{
    // Speech output is not in this build yet: the answers show in `said` only.
    Speech speech;
    speech.stop = [] {};
    speech.begin = [](const QString& id) { Log::line(QStringLiteral("voice agent: no speech output for ") + id); };
    speech.append = [](const QString&) {};
    speech.end = [] {};
    speech.speakingID = [] { return std::optional<QString>(); };
    return speech;
}
