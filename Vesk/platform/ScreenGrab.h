#pragma once
#include "platform/Service.h"

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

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

    // `region` in screen points, top-left origin.
    virtual void grab(const QRect& region, const QString& file, std::function<void(const Result&)> done) = 0;
};
