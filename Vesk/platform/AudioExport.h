#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Copies the sound of a media file (a video, an audio file) into an M4A file
// beside it (the same path with the extension "m4a"), made 0600. ffmpeg on Linux.
class AudioExport : public Service<AudioExport> {
public:
    static std::unique_ptr<AudioExport> makeNative();

    struct Result {
        std::optional<QString> file;  // the M4A copy
        QString error;                // why there is none
    };
    // Never holds the calling thread; gives up after two minutes.
    virtual QCoro::Task<Result> toM4a(QString media) = 0;

    static QString m4aPath(const QString& media);
};
