#pragma once
#include <QByteArray>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// A view drawn offscreen into PNG bytes, for the render mode and the panels
// that hand out pictures of themselves.
namespace Snapshot {

// Draws `view` in a frame of `size` points over the window background, after
// the event loop has turned `settle` seconds; the PNG bytes, or nothing.
std::optional<QByteArray> picture(std::unique_ptr<QWidget> view, QSize size, double settle);

// How the settle time passes: the event loop turns for that long. A test
// hands in its own turn so that it never waits; empty puts the real one back.
using Settle = std::function<void(double seconds)>;
void setSettleForTesting(Settle settle);

}  // namespace Snapshot
