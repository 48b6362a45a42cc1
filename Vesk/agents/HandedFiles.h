#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The temporary files the store hands to the engine with "--image" and
// "--context". They may hold private pictures and texts, so they are created
// readable by the user alone; the launcher deletes them when the engine ends.
namespace HandedFiles {

// "<temporary folder>/vesk-shot-<UUID>.png"; nothing when it cannot be written.
std::optional<QString> picture(const QByteArray& png);
// "<temporary folder>/vesk-context-<UUID>.md", the text in UTF-8.
std::optional<QString> context(const QString& text);

// A run's engine reads what it was handed when it starts; a file this old
// belongs to a run that ended, whose program died before it could delete it.
constexpr qint64 leftoverSeconds = 24 * 60 * 60;

// Removes from `folder` every temporary file the program makes (the handed
// files, sessions' prompts, speech, call pictures and audio, captures, the guide's
// pictures, replies opened whole, the setup's script; see the list in the source)
// and the send folders of pictures, when they are plain files or folders of this
// user untouched since `now` less leftoverSeconds: a program that was killed
// never removed them. Anything else is left alone. Answers the paths removed.
QStringList removeLeftovers(const QString& folder, const QDateTime& now);
// The same for every such entry untouched since `before` whatever its age: with no
// other instance running, all of them are a killed program's.
QStringList removeLeftoversBefore(const QString& folder, const QDateTime& before);
// In the temporary folder, off the calling thread: every leftover from before this
// process started when it runs `alone`, else only those of leftoverSeconds.
void removeLeftoversSoon(bool alone);

}  // namespace HandedFiles
