#pragma once
// The one sound format the player's WAV files hold, written and read back: 44,100 Hz, 16-bit stereo PCM.
#include <cstdint>

constexpr uint32_t wavRate = 44100;
constexpr uint16_t wavChannels = 2;
constexpr uint16_t wavBits = 16;
