#pragma once
#include "platform/SpeechRecognizer.h"
#include "voice/VoiceDictation.h"

#include <QString>
#include <functional>

// The text spoken in an audio file. The recogniser gets a minute plus the
// file's length: a file it chokes on must not hold a Telegram voice note or
// the phone's recording for ever.
namespace VoiceTranscription {

constexpr int graceSeconds = 60;

// Transcribes `file` and calls `done` once, on the main thread, with the text
// trimmed of spaces and line breaks, or empty (not allowed, unavailable, a
// failure without a result, or the time limit). `done` may come before run returns.
void run(const QString& file, SpeechRecognizer& recognizer, VoiceDelay delay,
         std::function<void(const QString& text)> done);

}  // namespace VoiceTranscription
