#pragma once
#include <QString>
#include <cstdio>

// The developer mode "--say": a text as the screen shows it, as the voice says
// it, and the names speech recognition listens for.
namespace SayMode {
int run(const QString& text, FILE* out = stdout);
// A text in double quotes with quotes, backslashes and control characters escaped.
QString quoted(const QString& text);
}
