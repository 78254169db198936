#pragma once
// What the browser's entry function needs beyond the platform contract: a frame loop the browser
// drives, and the page's test hook that composes one frame at a fixed show time.
#include <cstdint>

// Calls frame once per animation frame of the browser until it returns false. Returns at once.
void webRunFrames(bool (*frame)());

// True when the visitor asked for the calm show beside the start question.
bool webCalmShowRequested();

// A frame the page's address asks for (?at=MS, with &kick=MS&neon=N and &quit=MS optional).
struct WebTestFrame {
  bool requested;
  int32_t atMs;
  int32_t kickMs;
  int32_t neonIndex;
  bool quit;
  int32_t quitMs;
};
WebTestFrame webTestFrameRequest();
// Hands the pixels of the frame just composed to the page, before the browser shows it.
void webPublishFrame();
