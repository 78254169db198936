#pragma once
// How long a render lasts by default: one pass through the song's order table.
#include <cstdint>

struct Module;

// Frames of one pass through the order table from the start, at most capFrames. Runs the engine
// without mixing, so it leaves the player idle.
uint64_t onePassFrames(Module* song, uint64_t capFrames);
