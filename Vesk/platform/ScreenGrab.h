#pragma once
#include "platform/Service.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A region of the screen written to a PNG file by a child process (maim on X11).
// The answer comes later, on the main thread.
class ScreenGrab : public Service<ScreenGrab> {
public:
    struct Result {
        bool started = false;  // false: the grabbing program could not be started
        int exitCode = -1;     // its exit status once it ran; -1 when it crashed
        QString error;         // why it did not start
        bool ok() const { return started && exitCode == 0; }
    };

    static std::unique_ptr<ScreenGrab> makeNative();

    // Whether other windows and the screen can be captured at all (not on Wayland).
    static bool possible();

    // One window by its id, or the whole display without one, as PNG bytes. Blocks
    // the calling thread, any thread, until the capture ends; a capture still
    // running after `timeoutMs` is stopped and gives nothing.
    virtual std::optional<QByteArray> capture(std::optional<quint32> window, int timeoutMs)
    {
        (void)window;
        (void)timeoutMs;
        return std::nullopt;
    }

    // `region` in screen points, top-left origin.
    virtual void grab(const QRect& region, const QString& file, std::function<void(const Result&)> done) = 0;
};
