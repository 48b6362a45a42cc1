/*
 * Supplies the camera, microphone and WAV player from a separate module, so the program can run
 * without it. Each `makeNative` asks one shared module object for a factory function by name. If
 * the function is found, its result is handed out; otherwise the caller gets a substitute that
 * reports no device and fails to start or open with one common message.
 */
#include "platform/linux/MediaOnUse.h"

#include "base/ModuleOnUse.h"
#include "platform/Camera.h"
#include "platform/Microphone.h"
#include "platform/WavPlayer.h"

namespace {

ModuleOnUse& media()
{
    static ModuleOnUse module("vesk-media.so", "the camera, the microphone and sound");
    return module;
}

const QString missing = QStringLiteral("the sound and camera part of the program (vesk-media.so) could not be opened");

// Without the module: no input, no output, each saying why.
class AbsentCamera final : public Camera {
public:
    bool hasInput() override { return false; }
    bool start(QString* problem) override
    {
        if (problem) *problem = missing;
        return false;
    }
    void stop() override {}
    bool running() override { return false; }
    std::optional<QImage> latestFrame() override { return std::nullopt; }
};

class AbsentMicrophone final : public Microphone {
public:
    bool hasInput() override { return false; }
    std::unique_ptr<MicrophoneStream> open(Chunks, QString* error) override
    {
        if (error) *error = missing;
        return nullptr;
    }
    bool setEchoCancellation(bool, QString* reason) override
    {
        if (reason) *reason = missing;
        return false;
    }
    bool echoCancellation() override { return false; }
};

class AbsentWavPlayer final : public WavPlayer {
public:
    std::unique_ptr<WavPlayerSound> open(const QString&, QString* error) override
    {
        if (error) *error = missing;
        return nullptr;
    }
    bool hasOutput() override { return false; }
};

// `Entry` must be the exact type of the function called `name`, as the cast from `void*` checks
// nothing. The raw pointer it returns is owned by the `unique_ptr` from then on.
template <class Service, class Absent, class Entry>
std::unique_ptr<Service> made(const char* name)
{
    if (void* entry = media().function(name)) return std::unique_ptr<Service>(reinterpret_cast<Entry>(entry)());
    return std::make_unique<Absent>();
}

}  // namespace

std::unique_ptr<Camera> Camera::makeNative()
{
    // `decltype` takes only the type from the declaration and does not refer to the symbol, so
    // linking needs no module; the string finds the function at run time.
    return made<Camera, AbsentCamera, decltype(&vesk_media_camera)>("vesk_media_camera");
}

std::unique_ptr<Microphone> Microphone::makeNative()
{
    return made<Microphone, AbsentMicrophone, decltype(&vesk_media_microphone)>("vesk_media_microphone");
}

std::unique_ptr<WavPlayer> WavPlayer::makeNative()
{
    return made<WavPlayer, AbsentWavPlayer, decltype(&vesk_media_wav_player)>("vesk_media_wav_player");
}
