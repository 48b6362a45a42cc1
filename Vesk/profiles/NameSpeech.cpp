/*
 * Joins the pronunciation rules, the choice of voice and the shared Kokoro client to speak a name.
 */
#include "profiles/NameSpeech.h"

#include "voice/Kokoro.h"
#include "voice/Pronounce.h"
#include "voice/Voice.h"

#include <QDir>
#include <QFileInfo>

namespace NameSpeech {

// isFile() also turns down a folder of that name.
bool available() { return QFileInfo(QDir(Kokoro::home()).filePath(QStringLiteral("model.onnx"))).isFile(); }

QString text(const QString& name) { return Pronounce::speech(name); }

QString voice(const std::optional<QString>& given, const std::optional<QString>& chosen)
{
    // A given voice wins even when it is an empty string; only an absent one falls through.
    if (given) return *given;
    return chosen.value_or(QStringLiteral("af_heart"));
}

void speak(const QString& name, const std::optional<QString>& given)
{
    Kokoro::shared().speak(text(name), voice(given, Voice::shared().kokoroVoice()), [] {});
}

}  // namespace NameSpeech
