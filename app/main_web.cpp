// Process entry in the browser. The page calls main once its start question is answered; the
// browser's animation frames then drive the loop one iteration at a time.
#include "app/main_loop.h"
#include "platform/web/web_shell.h"
#include "player/player.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"

namespace {
MainLoopState loop = initialMainLoopState(nullptr);

bool showFrame() {
  int exitCode = 0;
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

// Where the song is being heard, for the page's tests: 0 before the music starts.
extern "C" __attribute__((used, visibility("default"))) int webHeardSongMs() { return getModuleTimeMs(loop.song); }

int main() {
  int exitCode = 0;
  if (!startDemo(loop, &exitCode)) return exitCode;
  const WebTestFrame test = webTestFrameRequest();
  if (test.requested) {
    composeTestFrame(test);
    return 0;
  }
  webRunFrames(showFrame);
  return 0;
}
