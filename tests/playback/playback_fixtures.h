#pragma once
// Small songs for the output tests, written in code, and their offline render.
#include <cstdint>
#include <vector>

#include "tests/player/player_harness.h"  // loadImage, which loads them through the memory-file callbacks
#include "tests/player/xm_writer.h"

struct Module;

// Two instruments, four channels, two 16-row patterns; channel 0 takes a new note every row and
// alternates instruments 1 and 2, so the audio and the channel-0 instrument change all the time.
XmSong melodySong(uint16_t bpm, uint16_t speed);
// Stereo frames of the offline render of the first blockCount blocks from the start of song.
std::vector<int16_t> renderOffline(Module* song, int blockCount);
// Renders blockCount blocks from where the playing song stands and returns the mixed floats before
// their conversion: any difference in rounding shows there, also one too small to change a 16-bit value.
std::vector<float> mixedBlocks(int blockCount);
