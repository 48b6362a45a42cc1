#pragma once
#include "platform/Service.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Other processes on this machine, by process id (/proc and signal 0 on Linux).
// Safe to call from any thread.
class Processes : public Service<Processes> {
public:
    static std::unique_ptr<Processes> makeNative();

    // Whether a process holds this id. One we may not signal still lives; no id
    // of 0 or less names a single process, so none of those is alive.
    virtual bool alive(qint64 pid) = 0;
    // When the process started, as a text that differs when the id is reused;
    // empty when the process is gone or cannot be read.
    virtual QString startTime(qint64 pid) = 0;
    // The program file the process runs, when it can be read.
    virtual std::optional<QByteArray> program(qint64 pid) = 0;
    // Its command line, program first, when it can be read.
    virtual std::optional<QList<QByteArray>> arguments(qint64 pid) = 0;
    // Asks the process to end (SIGTERM) without waiting for it; false when the
    // request could not be sent.
    virtual bool terminate(qint64 pid) = 0;
};
