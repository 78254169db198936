#include "app/main_loop.h"

#include "gfx/graphics_startup.h"
#include "gfx/view_setup.h"
#include "platform/platform.h"
#include "player/audio_device.h"
#include "player/player.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "scenes/frame_warm_up.h"

namespace {
constexpr int musicStartMs = 13700;
bool contextReady = false;   // a context exists, so a resize may set the view
bool graphicsReady = false;  // every resource exists, so a paint may compose a frame
}  // namespace

MainLoopState initialMainLoopState(Module* song) { return MainLoopState{song, 0, 199, 0, false, false}; }

void applyKickRule(MainLoopState& loop, int row, int instrument) {
  if (instrument != loop.prevInstrument && instrument != 0 && row != loop.prevRow) {
    kickSync.lastKickMs = elapsedMs;
    kickSync.neonIndex = (kickSync.neonIndex + 1) % 3;
  }
  loop.prevRow = row;
  loop.prevInstrument = instrument;
}

void updateMusicAndKicks(MainLoopState& loop) {
  int row = loop.song ? getModuleRow(loop.song) : 0;
  int instrument;
  if (!loop.playerReleased) {
    // Without a song there is nothing to hear and so nothing to kick.
    instrument = loop.song ? getChannel0Instrument(loop.song) : 0;
    loop.lastInstrument = instrument;
  } else {
    instrument = loop.lastInstrument;
  }
  applyKickRule(loop, row, instrument);

  if (!loop.musicStarted && !loop.playerReleased && elapsedMs >= musicStartMs) {
    playModule(loop.song);  // a failed start leaves the demo silent, nothing more
    loop.musicStarted = true;
  }
  if (!loop.playerReleased && quitRequested) {
    freeModule(loop.song);
    loop.song = nullptr;
    loop.playerReleased = true;
  }
}

namespace {
// The window's handlers: a paint composes and presents a frame, a resize sets the 2D view, and
// Escape or a close requests the quit.
void paintWindow() {
  if (!graphicsReady) return;
  composeFrame();
  platformSwapBuffers();
}

void resizeWindow(int width, int height) {
  if (contextReady) setup2DView(width, height);
}
}  // namespace

int runDemo() {
  bool fullscreen = platformAskYesNo("Would You Like to Start in Fullscreen?", "Start Fullscreen?");
  int failureExitCode = 0;
  const WindowDescription window = {fullscreen, paintWindow, resizeWindow, requestQuit};
  if (!platformCreateWindow(window, &failureExitCode)) return failureExitCode;
  contextReady = true;

  if (!startGraphics()) {
    contextReady = false;
    platformDestroyWindow();
    return 1;
  }
  warmUpFrames();
  graphicsReady = true;
  platformShowWindow();

  installAudioDevice(&platformAudioDevice);
  installModuleFileCallbacks();
  MainLoopState loop = initialMainLoopState(loadModule());

  int exitCode = 0;
  while (platformPumpOneEvent(&exitCode)) {
    updateMusicAndKicks(loop);
    composeFrame();
    platformSwapBuffers();
  }
  // A quit message that arrives without a quit request (the system ending the session)
  // must still stop the mixing thread before the process goes.
  if (!loop.playerReleased) freeModule(loop.song);

  graphicsReady = false;
  contextReady = false;
  platformDestroyWindow();
  return exitCode;
}
