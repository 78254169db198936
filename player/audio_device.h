#pragma once
// The seam between the player and a sound output: 44,100 Hz, 16-bit, stereo PCM played from one
// looping ring buffer. The player knows no platform; backends fill these slots.
#include <cstdint>

// What the player hands a device at start besides the ring. A device whose platform runs no mixing
// thread (the browser's) calls refill itself, on its own timers: it mixes anew every block the
// device has played and answers the ring's byte offset up to which the sound is new since the
// last call (blocks of blockBytes each). Devices read by the player's mixing thread ignore it.
struct RingRefill {
  uint32_t blockBytes;
  uint32_t (*refill)();
};

struct AudioDevice {
  bool (*open)();  // false when no device can be had
  // Plays the ring from its start, looping.
  void (*start)(const void* ring, uint32_t bytes, const RingRefill& refill);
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
