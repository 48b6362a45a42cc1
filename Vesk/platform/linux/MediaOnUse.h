#pragma once
class Camera;
class Microphone;
class WavPlayer;

// The camera, the microphone and the sound output are built into a module of their
// own (vesk-media.so), opened when one is first used: Qt Multimedia and the sound
// server's libraries come with it, for calls and voices most starts never make.
// Its entry points, by these names in the module file; each makes the Linux side.
extern "C" {
Camera* vesk_media_camera();
Microphone* vesk_media_microphone();
WavPlayer* vesk_media_wav_player();
}
