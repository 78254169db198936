#pragma once
// The seam between the player and a sound output: 44,100 Hz, 16-bit, stereo PCM played from one
// looping ring buffer. The player knows no platform; backends fill these slots.
#include <cstdint>

struct AudioDevice {
  bool (*open)();                                   // false when no device can be had
  void (*start)(const void* ring, uint32_t bytes);  // plays the ring from its start, looping
  uint32_t (*positionBytes)();                      // bytes played since start; wraps at 2^32
  void (*reset)();                                  // stops reading the ring
  void (*close)();
};

// The bytes of the device's sound (44,100 frames a second of 4 bytes) that play in usec
// microseconds, whole frames only: for devices whose position follows a clock.
uint64_t soundBytesIn(uint64_t usec);

// The device playModule opens from now on; null means none, so playModule fails and all stays silent.
void installAudioDevice(const AudioDevice* device);
// The build's own device, one backend per platform chosen by the build: on Linux the sound
// server's stream (libpulse) whenever a server answers, else SDL audio (audio_device_linux.cpp);
// the waveform output on Windows (audio_device_waveout.cpp); Web Audio on the page
// (audio_device_web.cpp). The program installs it before it loads the song.
extern const AudioDevice platformAudioDevice;
