// Process entry in the browser. The page calls main once its start question is answered; the
// browser's animation frames then drive the loop one iteration at a time.
#include "app/main_loop.h"
#include "platform/web/web_shell.h"
#include "player/audio_device_web.h"
#include "player/player.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"

namespace {
MainLoopState loop = initialMainLoopState(nullptr);
int frameSongMs = 0;  // the song heard when the last frame began, for the page's tests

bool showFrame() {
  int exitCode = 0;
  // The kicks read the position being heard: the player catches up with the audio clock first.
  webMixAhead();
  frameSongMs = getModuleTimeMs(loop.song);
  if (stepDemo(loop, &exitCode)) return true;
  finishDemo(loop);
  return false;
}

// The page's test hook: the program's own start-up, then the one frame at the asked show time and
// kick state, as demo-capture composes it, handed to the page.
void composeTestFrame(const WebTestFrame& frame) {
  kickSync = KickSync{frame.kickMs, static_cast<uint32_t>(frame.neonIndex)};
  quitRequested = frame.quit && frame.atMs >= frame.quitMs;
  quitRequestMs = quitRequested ? frame.quitMs : 0;
  // Past the quit time the program has ended and draws nothing, so there is no frame to hand on.
  if (composeShownFrameAt(frame.atMs)) webPublishFrame();
}
}  // namespace

// For the page's tests: where the song is being heard now (0 before the music starts), and the show
// time of the last frame with the song heard as it began.
extern "C" __attribute__((used, visibility("default"))) int webHeardSongMs() { return getModuleTimeMs(loop.song); }
extern "C" __attribute__((used, visibility("default"))) int webShowMs() { return elapsedMs; }
extern "C" __attribute__((used, visibility("default"))) int webFrameSongMs() { return frameSongMs; }
// For the page's tests: whether the show runs calm, as the visitor chose beside the question.
extern "C" __attribute__((used, visibility("default"))) int webCalmShow() { return calmShow ? 1 : 0; }

int main() {
  int exitCode = 0;
  calmShow = webCalmShowRequested();
  if (!startDemo(loop, &exitCode)) return exitCode;
  const WebTestFrame test = webTestFrameRequest();
  if (test.requested) {
    composeTestFrame(test);
    return 0;
  }
  webRunFrames(showFrame);
  return 0;
}
