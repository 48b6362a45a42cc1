#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The temporary files the store hands to the engine with "--image" and
// "--context". They may hold private pictures and texts, so they are created
// readable by the user alone; the launcher deletes them when the engine ends.
namespace HandedFiles {

// "<temporary folder>/vesk-shot-<UUID>.png"; nothing when it cannot be written.
std::optional<QString> picture(const QByteArray& png);
// "<temporary folder>/vesk-context-<UUID>.md", the text in UTF-8.
std::optional<QString> context(const QString& text);

}  // namespace HandedFiles
