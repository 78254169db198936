#pragma once
// The Linux audio device on the sound server's own client library, and the arithmetic of its heard
// position, apart from the library.
#include <cstdint>

#include "player/audio_device.h"

// Plays the ring through the sound server; open fails quickly when no server answers or the
// server refuses the stream.
extern const AudioDevice pulseAudioDevice;
// Whether the last open found a server: one that took or refused the stream, or did not answer in time.
bool pulseServerThere();

// Where the heard position stands, in bytes since start; it only ever moves forward.
struct HeardClock {
  uint64_t bytes = 0;
  bool serverLost = false;   // from then on the position runs on the caller's clock
  int64_t lostAtNs = 0;
  uint64_t bytesAtLoss = 0;
};

// The server's playback time of the stream (what the speaker plays now) in bytes, never beyond the
// bytes handed to the server and never behind an earlier answer.
uint64_t heardFromServer(HeardClock& clock, uint64_t playbackUsec, uint64_t bytesHanded);
// With the server gone: from the position at the loss on at the rate of the sound, nowNs being a
// steady clock, so that the song and its pictures go on silently.
uint64_t heardAfterLoss(HeardClock& clock, int64_t nowNs);
