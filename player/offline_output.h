#pragma once
// The player without a sound card, for the tools that render, seek or replay the song (the WAV
// renderer, the video capture, the studio, the benchmarks): the song mixed or moved on block by
// block, from its start or from any frame, where each block leaves it, and the wait for the mixing
// thread while the in-memory device drives it. Loading the song and playing it on a device are
// player.h's; the program needs nothing of this.
#include <cstdint>

struct Module;

// Stereo frames a second: the song's, the mixer's and every device's.
constexpr int32_t mixRate = 44100;
// Frames in one output block: 20 ms, rounded to a multiple of 4.
constexpr int32_t outputBlockLength = (mixRate * 20 / 1000 + 3) / 4 * 4;
// Blocks in the output ring: about two seconds.
constexpr int32_t outputBlockCount = 100;

// Where the song stood after the last tick that started within a block.
struct PositionRecord {
  uint8_t order;
  uint8_t row;
  int32_t timeMs;
};

// The stereo frame at songMs milliseconds into the song: floor(songMs x 44.1), 0 before the start.
uint32_t songFrameAtMs(int32_t songMs);

// Sets song up as playModule does but with no device and no thread, so the caller drives the
// blocks itself; stopModule releases it as usual. False for a null song.
bool prepareOfflineOutput(Module* song);
// Sets song up offline as prepareOfflineOutput does, then moves it on to stereo frame `frame`
// without mixing what lies before it: the blocks that renderNextBlock gives from then on are the
// song from that frame, bit for bit as a render from the beginning has them. False for a null song.
bool seekSong(Module* song, uint32_t frame);
// Mixes the next block offline (after prepareOfflineOutput) and returns its outputBlockLength
// stereo frames.
const int16_t* renderNextBlock();
// Moves the song on by the next block offline as renderNextBlock would, without mixing it (its slot
// of the ring keeps what it had), and returns the block's record: where the song is heard block by
// block, at the cost of a seek (replaying what the song did up to a moment, say).
PositionRecord skipNextBlock();
// Instrument byte (0..128) of channel 0's cell at the record's order and row: what
// getChannel0Instrument answers while that block is heard. 0 where the song has no such cell.
int channel0InstrumentAt(const Module* song, PositionRecord record);

// Returns once the mixing thread has read the device position anew and refilled every block played
// before this call; at once when no mixing thread runs. For a tool that plays the song on the
// in-memory device and moves the device on itself, at most a block short of the ring at a time.
void waitForMixingThread();
