#pragma once
#include <QObject>
#include <functional>
#include <memory>

// One-shot work on the main thread after a delay, cancelled by dropping the
// handle. Models take a `Later::Schedule` so tests can drive them on a fake clock.
namespace Later {

using Schedule = std::function<std::unique_ptr<QObject>(int ms, std::function<void()> then)>;

// Real timers. A handle dropped by the very callback its timer is running goes
// once that callback has returned.
Schedule mainQueue();

}  // namespace Later
