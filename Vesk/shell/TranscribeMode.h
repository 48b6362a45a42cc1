#pragma once
#include <QStringList>
#include <cstdio>

class SpeechRecognizer;

// The developer mode "--transcribe": one line per audio file, its name, " → "
// and the text spoken in it, in the order given.
namespace TranscribeMode {

// How long the whole run may take before it ends with status 1.
constexpr int limitSeconds = 300;

// A recogniser that cannot work is said on `err`, with why, and ends with status 1.
int run(const QStringList& files, FILE* out = stdout, FILE* err = stderr);
int run(const QStringList& files, SpeechRecognizer& recognizer, FILE* out, FILE* err = stderr);

}  // namespace TranscribeMode
