#pragma once
// The warning a video can open with: the stretch of the show that flashes, as the flash check
// finds it, on a black screen in the boot screen's small font.
#include <cstdint>
#include <string>
#include <vector>

// The whole seconds of show time around the stretch that flashes fast (from the music's start
// until the box wall has turned): the warnings on the web page, in the README and in the release
// texts name the same.
constexpr int32_t flashingFromSecond = 13;
constexpr int32_t flashingToSecond = 21;

// How long the caption stands before the first frame of the show.
constexpr int32_t flashCaptionSeconds = 6;

// The caption's lines for a video of show time [fromMs, toMs) after the caption: the stretch in
// the video's own time, or that the video does not reach it.
std::vector<std::string> flashCaptionLines(int32_t fromMs, int32_t toMs);

// The caption frame, captureBytes of RGB, rows top first.
std::vector<unsigned char> flashCaptionFrame(int32_t fromMs, int32_t toMs);
