#pragma once
// An audio device that plays only when told to and keeps what it played: for tests, for rendering
// songs to files and for frame-exact capture. Its position moves only through
// playMemoryAudioDevice and skipMemoryAudioDevice, called from one controlling thread.
#include <cstdint>
#include <vector>

#include "player/audio_device.h"

extern const AudioDevice memoryAudioDevice;

// Back to the first state: closed, position 0, nothing kept, opens succeed.
void resetMemoryAudioDevice();
// Makes the following opens fail (true) or succeed (false), as a machine without sound would.
void setMemoryAudioDeviceOpenFails(bool fails);
bool memoryAudioDeviceIsOpen();
// True between start and reset: the device is reading a ring.
bool memoryAudioDeviceIsPlaying();
// Plays frameCount frames from the ring: keeps them, then moves the byte position on. The ring must
// hold that much mixed audio ahead of the position (with the player, at most 99 blocks after the
// mixing thread has caught up); does nothing while no ring is playing.
void playMemoryAudioDevice(uint32_t frameCount);
// Moves the 32-bit byte position and the ring read point on by bytes without keeping anything, as
// if that much had been played unheard (used to reach the counter's wrap quickly).
void skipMemoryAudioDevice(uint32_t bytes);
// The byte position the player sees.
uint32_t memoryAudioDevicePosition();
// Frames kept so far, interleaved left and right.
const std::vector<int16_t>& memoryAudioDeviceCapture();
// Forgets the kept frames (long renders hand them on in pieces).
void clearMemoryAudioDeviceCapture();
// Writes the kept frames as a 44,100 Hz 16-bit stereo WAV file; false (and no file) on failure.
bool saveMemoryAudioDeviceCapture(const char* path);
