/*
 * Byte counts for clock-driven devices, and the device slot the module player opens.
 */
#include "player/audio_device.h"

#include "player/module_player.h"

// Frames are truncated before the 4-byte multiply: 500 usec gives 22 frames, 88 bytes.
uint64_t soundBytesIn(uint64_t usec) { return usec * 44100 / 1000000 * 4; }

void installAudioDevice(const AudioDevice* device) { modulePlayer.device = device; }
