#pragma once
// The arithmetic of the SDL audio device's position, apart from SDL.
#include <cstdint>

// The position in bytes of what is heard: the bytes handed to SDL since start less those SDL still
// holds, 0 until SDL has handed on more than it holds; wraps at 2^32 like the waveform device's.
uint32_t heardPositionBytes(uint64_t bytesHanded, uint32_t bytesHeld);
