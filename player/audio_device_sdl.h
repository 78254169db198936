#pragma once
// The SDL audio device, and the arithmetic of its position apart from SDL.
#include <cstdint>

#include "player/audio_device.h"

// SDL2 audio: the Linux device where no sound server answers, or where SDL_AUDIODRIVER names one.
extern const AudioDevice sdlAudioDevice;
// With avoid set, the following opens pass over SDL's drivers for the sound server (a server that
// refused a stream or did not answer does no better for SDL, and SDL 2.26 crashes on a server
// without a sink).
void avoidSdlServerDrivers(bool avoid);

// The position in bytes of what is heard: the bytes handed to SDL since start less those SDL still
// holds, 0 until SDL has handed on more than it holds; wraps at 2^32 like the waveform device's.
uint32_t heardPositionBytes(uint64_t bytesHanded, uint32_t bytesHeld);
