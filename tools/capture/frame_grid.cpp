/*
 * Frame index to milliseconds rounds down; milliseconds to frame index rounds up.
 */
#include "tools/capture/frame_grid.h"

int32_t gridFrameMs(int64_t k, int fps) { return static_cast<int32_t>(k * 1000 / fps); }

int64_t firstGridFrameAtOrAfter(int32_t ms, int fps) { return (int64_t{ms} * fps + 999) / 1000; }
