#pragma once
#include <QString>
#include <optional>

// What the speaker beside a name says and in which voice, for a name shown in
// team chat's profile pane and agent card.
namespace NameSpeech {

// Whether the Kokoro model file is installed.
bool available();
// The name as the voice should say it: recorded pronunciations applied.
QString text(const QString& name);
// The voice given, else the user's Kokoro voice, else "af_heart".
QString voice(const std::optional<QString>& given, const std::optional<QString>& chosen);
// Speaks the name through the shared Kokoro client; nothing follows its end.
void speak(const QString& name, const std::optional<QString>& voice);

}  // namespace NameSpeech
