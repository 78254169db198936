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
bool contextReady = false;   // a context exists, so a resize may set the view
bool graphicsReady = false;  // every resource exists, so a paint may compose a frame
}  // namespace

MainLoopState initialMainLoopState(Module* song) { return MainLoopState{song, 0, 199, 0, false, false}; }

LoopPlayer loopPlayer = {getModuleRow, getChannel0Instrument, playModule, freeModule};

void applyKickRule(MainLoopState& loop, int row, int instrument) {
  if (instrument != loop.prevInstrument && instrument != 0 && row != loop.prevRow) {
    kickSync.lastKickMs = elapsedMs;
    kickSync.neonIndex = (kickSync.neonIndex + 1) % 3;
  }
  loop.prevRow = row;
  loop.prevInstrument = instrument;
}

void updateMusicAndKicks(MainLoopState& loop) {
  int row = loop.song ? loopPlayer.moduleRow(loop.song) : 0;
  int instrument;
  if (!loop.playerReleased) {
    // Without a song there is nothing to hear and so nothing to kick.
    instrument = loop.song ? loopPlayer.channel0Instrument(loop.song) : 0;
    loop.lastInstrument = instrument;
  } else {
    instrument = loop.lastInstrument;
  }
  applyKickRule(loop, row, instrument);

  if (!loop.musicStarted && !loop.playerReleased && elapsedMs >= musicStartMs) {
    loopPlayer.play(loop.song);  // a failed start leaves the demo silent, nothing more
    loop.musicStarted = true;
  }
  if (!loop.playerReleased && quitRequested) {
    loopPlayer.release(loop.song);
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

bool startDemo(MainLoopState& loop, int* exitCode) {
  bool fullscreen = platformAskYesNo("Would You Like to Start in Fullscreen?", "Start Fullscreen?");
  const WindowDescription window = {fullscreen, paintWindow, resizeWindow, requestQuit};
  if (!platformCreateWindow(window, exitCode)) return false;
  contextReady = true;

  if (!startGraphics()) {
    contextReady = false;
    platformDestroyWindow();
    *exitCode = 1;
    return false;
  }
  warmUpFrames();
  graphicsReady = true;
  platformShowWindow();

  installAudioDevice(&platformAudioDevice);
  installModuleFileCallbacks();
  loop = initialMainLoopState(loadModule());
  return true;
}

bool stepDemo(MainLoopState& loop, int* exitCode) {
  if (!platformPumpOneEvent(exitCode)) return false;
  updateMusicAndKicks(loop);
  composeFrame();
  platformSwapBuffers();
  return true;
}

void finishDemo(MainLoopState& loop) {
  // A quit message that arrives without a quit request (the system ending the session)
  // must still stop the mixing thread before the process goes.
  if (!loop.playerReleased) loopPlayer.release(loop.song);

  graphicsReady = false;
  contextReady = false;
  platformDestroyWindow();
}

int runDemo() {
  MainLoopState loop = initialMainLoopState(nullptr);
  int exitCode = 0;
  if (!startDemo(loop, &exitCode)) return exitCode;
  while (stepDemo(loop, &exitCode)) {
  }
  finishDemo(loop);
  return exitCode;
}
