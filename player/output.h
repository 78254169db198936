#pragma once
// Audio output internals: the block filler and the mixing thread behind playModule, plus what tools
// and tests need to drive output without a real device (offline rendering, catching the thread up).
#include <cstdint>

#include "player/module.h"
#include "player/module_player.h"

// Frames in one block of the ring: 20 ms at 44,100 Hz, rounded to a multiple of 4.
constexpr int32_t outputBlockLength = (mixRate * 20 / 1000 + 3) / 4 * 4;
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
// poll of the mixing thread. In a build without threads (DEMO_NO_MIXING_THREAD) the device's own
// timers and the program's frames call it instead; it does nothing while no song plays.
void refillPlayedBlocks();
// The mixing thread's body: refills the blocks the device has played until a stop is requested.
void mixingThread();
// Sets song up as playModule does but with no device and no thread, so the caller drives fillBlock
// itself; stopModule releases it as usual. False for a null song.
bool prepareOfflineOutput(Module* song);
// Sets song up offline as prepareOfflineOutput does, then moves it on to stereo frame `frame`
// without mixing what lies before it: the blocks that renderNextBlock gives from then on are the
// song from that frame, bit for bit as a render from the beginning has them. False for a null song.
bool seekSong(Module* song, uint32_t frame);
// Mixes the next block offline (after prepareOfflineOutput) and returns its blockLength stereo frames.
const int16_t* renderNextBlock();
// Moves the song on by the next block offline as renderNextBlock would, without mixing it (its slot
// of the ring keeps what it had), and returns the block's record: where the song is heard block by
// block, at the cost of a seek (replaying what the song did up to a moment, say).
PositionRecord skipNextBlock();
// Returns once the mixing thread has read the device position anew and refilled every block played
// before this call; at once when no mixing thread runs.
void waitForMixingThread();
