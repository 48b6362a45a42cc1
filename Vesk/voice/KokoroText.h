#pragma once
#include <QString>
#include <QStringList>

// The text cutters that decide how soon Kokoro's speech starts.
namespace KokoroText {
// Whole text into pieces: a short first one to start speech soon, long ones after.
QStringList split(const QString& text);
// A piece into clauses at ",", ";" and ":" for the early chunks of a stream.
QStringList clauses(const QString& text);
}  // namespace KokoroText
