#pragma once
// Where the flash check's frames come from: the show rendered in this process exactly as
// demo-capture renders it, or a video file decoded by the FFmpeg program.
#include <cstdint>
#include <string>

#include "tools/flash-check/flash_rule.h"

struct ShowSpan {
  int32_t fromMs, toMs;  // frames on the fps grid in [fromMs, toMs)
  int fps;
  bool quit;  // a quit request at quitMs, as the live program would get
  int32_t quitMs;
  bool calm;
};

// The whole show as the video capture renders it: from 0 ms until three seconds after the quit at
// the end of the song's first pass.
ShowSpan wholeShow(int fps);

// Renders the span offscreen and adds every frame to the analysis (started here at 640x480 with
// step); false after a message when no window or context can be had.
bool analyseShow(const ShowSpan& span, int step, FlashAnalysis& analysis);

// Decodes the video at fps frames a second scaled to 640x480, and adds every frame; false with
// the decoder's message in *error when it cannot be decoded.
bool analyseVideo(const std::string& path, int fps, int step, FlashAnalysis& analysis, std::string* error);
