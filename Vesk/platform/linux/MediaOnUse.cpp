#include "platform/linux/MediaOnUse.h"

#include "base/ModuleOnUse.h"
#include "platform/Camera.h"
#include "platform/Microphone.h"
#include "platform/WavPlayer.h"

namespace {

ModuleOnUse& media()
{
    static ModuleOnUse module("vesk-media.so");
    return module;
}

template <class Entry>
auto made(const char* name)
{
    return reinterpret_cast<Entry>(media().function(name))();
}

}  // namespace

std::unique_ptr<Camera> Camera::makeNative()
{
    return std::unique_ptr<Camera>(made<decltype(&vesk_media_camera)>("vesk_media_camera"));
}

std::unique_ptr<Microphone> Microphone::makeNative()
{
    return std::unique_ptr<Microphone>(made<decltype(&vesk_media_microphone)>("vesk_media_microphone"));
}

std::unique_ptr<WavPlayer> WavPlayer::makeNative()
{
    return std::unique_ptr<WavPlayer>(made<decltype(&vesk_media_wav_player)>("vesk_media_wav_player"));
}
