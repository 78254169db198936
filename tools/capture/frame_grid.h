#pragma once
// The grid of frame times on which the tools replay the main loop: at fps frames a second, frame
// k is composed at k * 1000 / fps ms of show time, rounded down.
#include <cstdint>

// The rate of the replayed loop unless a tool is told another: demo-capture's default, the one
// show-compare checks and the one the studio steps by, so their frames are the same frames.
constexpr int replayFrameRate = 60;

// Show time of grid frame k.
int32_t gridFrameMs(int64_t k, int fps);
// Index of the first grid frame at or after ms.
int64_t firstGridFrameAtOrAfter(int32_t ms, int fps);
