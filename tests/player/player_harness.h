#pragma once
// Runs the engine and mixer without an output device: loads fixture images, resets playback the way
// starting a song does, steps ticks and prints per-tick traces.
#include <cstdint>
#include <string>
#include <vector>

#include "player/module.h"
#include "player/output.h"  // resetPlayback: the start-of-playback state the tests begin from
#include "tests/player/xm_writer.h"

// Loads an image through the memory-file callbacks; null when the loader rejects it.
Module* loadImage(const std::vector<uint8_t>& image);
// Loads a described song; null when the loader rejects it.
Module* loadSong(const XmSong& song);
// Runs ticks and mixes their frames into a float stereo buffer, as the block filler does.
std::vector<float> renderFrames(Module* song, int32_t frames);
// One line for a channel after a tick: "tick T row R chC period=.. delta=.. vol=.. pan=.. env=.. fade=.. voice=V vvol=.. vpan=.. step=.."
std::string traceChannel(const Module* song, int tickIndex, int channel);
// Runs ticks and returns the trace lines of one channel, one per tick.
std::vector<std::string> traceTicks(Module* song, int ticks, int channel);
// The widest mixing width this processor offers, at most bits (128, 256 or 512), found from its own
// feature bits and the system's register support, independently of the mixer's check.
int processorMixingWidth(int bits);
