#pragma once
// The show as a video file with its sound: the replayed main loop's frames at a fixed rate,
// composed offscreen and handed to the encoder while the next ones render, and the sound the
// replay's audio device played, from 13,700 ms of show time on, silence before.
#include <cstdint>
#include <string>

#include "tools/capture/video_encoder.h"

struct VideoRequest {
  std::string out;  // .mp4 or .mkv
  VideoContainer container;
  int fps;
  int scale;
  // Show time span [fromMs, toMs); frames fall on the fps grid of show time from 0, the first at
  // or after fromMs.
  int32_t fromMs, toMs;
  bool quit;  // a quit request at quitMs
  int32_t quitMs;
  bool calm;     // the calm show (calmShow) instead of the faithful one
  bool caption;  // opens with the flashing-lights warning (flash_caption.h), silent
  bool encode;  // false: frames are rendered and read back but go nowhere (the benchmark's peer)
};

// What the user gave on the command line; resolveVideoSpan fills in the rest.
struct VideoSpanChoice {
  bool fromGiven, toGiven, quitGiven;
  int32_t fromMs, toMs, quitMs;
};

// End of the song's first pass in show time: 13,700 ms plus the pass, rounded up to a millisecond.
int32_t songFirstPassEndMs();

// Fills the span and quit of request: by default the whole show once, the quit requested when
// the song's first pass ends and the video closing with the three seconds of the exit screen; an
// explicit quit also ends the video three seconds later. False (with a message) when nothing is
// left to render.
bool resolveVideoSpan(const VideoSpanChoice& choice, VideoRequest& request);

struct VideoResult {
  int exitCode;         // 0, or 1 after a message on standard error
  int64_t frames;       // frames rendered
  double renderSeconds; // from the first frame until the file is complete (or the last frame read)
};

// Renders the request; opens and closes the capture window itself.
VideoResult captureVideo(const VideoRequest& request);
