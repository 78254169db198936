#pragma once
// The voice mixer: sample voices with 32.32 positions, linear interpolation, forward and ping-pong
// loops, volume ramps and partner-voice crossfades, added into a float stereo buffer.
#include <cstdint>

#include "player/module.h"
#include "player/offline_output.h"  // mixRate
constexpr int32_t rampLength = mixRate * 128 / 44100;  // frames over which a volume change is spread
constexpr int voiceCount = 64;

struct Voice {
  int32_t index;    // 0..63
  int32_t volume;   // 0..127
  int32_t panning;  // 0..255, 255 fully left
  const Sample* sample;  // null: idle
  int32_t leftVolume, rightVolume;  // targets, 0..127
  uint32_t position;
  uint32_t positionFraction;
  uint64_t step;  // 32.32: the low word is the fraction
  int32_t direction;  // 1 forward, 2 backward
  int32_t lastLeftTarget, lastRightTarget;
  int32_t rampedLeft, rampedRight;  // applied volume, 24.8
  float leftRampStep, rightRampStep;
  int32_t rampRemaining;
};

// Starts sample on v's channel; a still-sounding v fades out while the note moves to its partner,
// which is returned (otherwise v itself is).
Voice* startVoice(Voice* v, const Sample* sample);
// Sets the voice volume (0..127) and derives the left and right targets from the panning.
void setVoiceVolume(Voice* v, int32_t volume);
// Sets the panning (0..255, 255 fully left) and derives the left and right targets from the volume.
void setVoicePanning(Voice* v, int32_t panning);
// Sets the step for a playback rate in Hz (raised to 100; capped below 256 values per frame).
void setVoiceFrequency(Voice* v, int32_t hz);
// Adds frameCount stereo frames of the 64 voices of modulePlayer to out; nothing when frameCount <= 0.
void mixVoices(int32_t frameCount, float* out);
// Moves the 64 voices of modulePlayer on by frameCount frames exactly as mixVoices would (positions,
// loops, ramps, releases), without mixing anything.
void advanceVoices(int32_t frameCount);
// Lets the mixer use the widest vector loops the processor has (the default) or only its portable
// ones, which give the same bits; returns whether wide loops are now in use. Only while nothing plays.
bool setWideMixing(bool allowed);
// Caps the mixer's vector loops at a width in bits (128: portable loops only; 256: up to AVX2; 512:
// also AVX-512) as far as the processor has them; returns the width in use. Only while nothing plays.
int limitMixingWidth(int bits);
// The width in bits of the widest vector loop that has mixed frames since the width was last chosen
// (128 for the portable loops), 0 when none has.
int widestMixingLoopRun();
// Adds frameCount stereo frames of the given voices to out (mixVoices over another table).
void mixVoiceTable(Voice* table, int count, int32_t frameCount, float* out);
