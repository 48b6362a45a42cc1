/*
 * Turns a WAV file into a sound ready to play: the file is read whole, parsed, and handed to a
 * WavPlayerSink on the default output, or to a WavPlayerNull when there is none. A file that
 * cannot be read or parsed gives null and a reason.
 */
#include "platform/WavPlayer.h"

#include "base/Files.h"
#include "platform/WavPlayerFile.h"
#include "platform/linux/MediaOnUse.h"
#include "platform/linux/WavPlayerNull.h"
#include "platform/linux/WavPlayerSink.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace {

class LinuxWavPlayer final : public WavPlayer {
public:
    bool hasOutput() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    std::unique_ptr<WavPlayerSound> open(const QString& path, QString* error) override
    {
        // Read to the end here, so the caller may delete the file as soon as open() returns.
        const auto bytes = Files::contents(path);
        if (!bytes) {
            if (error) *error = bytes.isMissing() ? path + QStringLiteral(": no such file") : bytes.reason();
            return nullptr;
        }
        QString why;
        auto file = WavPlayerFile::parse(*bytes, &why);
        if (!file) {
            if (error) *error = path + QStringLiteral(": ") + why;
            return nullptr;
        }
        // Asked at every sound: a headset may come or go between two of them.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        // Still a sound, not an error: it ends with finished() after its usual length.
        if (device.isNull()) return std::make_unique<WavPlayerNull>(path, std::move(*file));
        return std::make_unique<WavPlayerSink>(path, device, std::move(*file));
    }
};

}  // namespace

WavPlayer* vesk_media_wav_player() { return new LinuxWavPlayer; }
