#pragma once
#include <QString>
#include <optional>

// The render mode: draws one scene of the program offscreen into a PNG file.
// Entered only by "--render <name> <path>".
namespace Rendering {

enum class Forced { none, light, dark };

// A scene name read: an appearance forced by a closing "-light" or "-dark",
// and the base name, which is the name with every "-light", then every
// "-dark", taken out wherever it stands.
struct Name {
    QString base;
    Forced appearance = Forced::none;
};
Name parse(const QString& name);

// Draws the scene the name picks and writes it to `path` as PNG, replacing
// any file there. Reports nothing: on any failure (a scene not built in, no
// picture, a missing folder, a write that fails) the file is simply not
// written. Runs on the main thread and turns the event loop for the scene's
// settle time.
void write(const QString& name, const QString& path);

}  // namespace Rendering
