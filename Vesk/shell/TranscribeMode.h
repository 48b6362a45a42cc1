#pragma once
#include <QStringList>
#include <cstdio>

class SpeechRecognizer;

// The developer mode "--transcribe": one line per audio file, its name, " → "
// and the text spoken in it, in the order given.
namespace TranscribeMode {

// How long the whole run may take before it ends with status 1.
constexpr int limitSeconds = 300;

int run(const QStringList& files, FILE* out = stdout);
int run(const QStringList& files, SpeechRecognizer& recognizer, FILE* out);

}  // namespace TranscribeMode
