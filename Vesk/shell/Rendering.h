#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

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

// Draws `view` in a frame of `size` points over the window background, after
// the event loop has turned `settle` seconds; the PNG bytes, or nothing.
std::optional<QByteArray> picture(std::unique_ptr<QWidget> view, QSize size, double settle);

// How the settle time passes: the event loop turns for that long. A test
// hands in its own turn so that it never waits; empty puts the real one back.
using Settle = std::function<void(double seconds)>;
void setSettleForTesting(Settle settle);

}  // namespace Rendering
