#pragma once
#include "platform/Service.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

// The default video input: started and stopped on the main thread, its frames
// arriving on the capture side, where only the latest is kept, under a lock.
class Camera : public Service<Camera> {
public:
    static std::unique_ptr<Camera> makeNative();

    // Whether there is a default video input at all.
    virtual bool hasInput() = 0;
    // The default input's name as the system shows it.
    virtual QString inputName() { return {}; }
    // Starts the default camera. False, with the reason, when there is none or
    // it does not start.
    virtual bool start(QString* problem) = 0;
    virtual void stop() = 0;
    virtual bool running() = 0;
    // The latest frame since the start; nothing before the first arrives.
    virtual std::optional<QImage> latestFrame() = 0;
};
