#pragma once
// Audio output internals: the block filler and the mixing thread behind playModule, for the player
// and its tests. What tools need to drive output without a sound card is offline_output.h's.
#include <cstdint>

#include "player/module.h"
#include "player/module_player.h"
#include "player/offline_output.h"

constexpr int32_t outputRingLength = outputBlockLength * outputBlockCount;
constexpr uint32_t outputRingBytes = static_cast<uint32_t>(outputRingLength) * 4;

// Packs a record into one word so that it is stored and read whole.
uint64_t packPositionRecord(PositionRecord record);
PositionRecord unpackPositionRecord(uint64_t word);
// Converts count mixed floats to 16-bit values: nearest integer (ties to even), then clamped; NaN gives 0.
void convertMixedSamples(const float* in, int16_t* out, int32_t count);
// Sets voices, song position, tempo and channels (and the ring's settings) for a start from the beginning.
void resetPlayback(Module* song);
// Mixes block fillIndex of the ring: ticks and voices, song time, the block's record, 16-bit output.
void fillBlock();
// Reads the device's position and mixes anew every block it has played since the last call: one
// poll of the mixing thread. In a build without threads (DEMO_NO_MIXING_THREAD) the device calls
// it instead, through the refill it is handed at start; it does nothing while no song plays.
void refillPlayedBlocks();
// The mixing thread's body: refills the blocks the device has played until a stop is requested.
void mixingThread();
