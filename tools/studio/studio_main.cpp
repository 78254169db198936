// studio: the show in its window with a transport and live sources, for whoever changes it.
//   studio [--tree DIR]
// Runs the program's own start-up, frame composer, scenes, player and kick rule in the 640x480
// window, without the start question. Keys: Space pause/resume, Left/Right -/+1 s (Shift: one
// row; paused: one frame), Home to 0, 1-6 named moments, I/O loop in/out, C clear the loop,
// S save studio-T.png, Tab overlay, Escape quit through the exit screen. Saved changes to the
// shaders, the score and the pictures of the tree (by default the checkout it was built from)
// are taken into the running show.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gfx/gl_api.h"
#include "platform/key_events.h"
#include "platform/platform.h"
#include "player/audio_device.h"
#include "player/player.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "scenes/frame_warm_up.h"
#include "tools/capture/capture_session.h"
#include "tools/studio/live_sources.h"
#include "tools/studio/overlay.h"
#include "tools/studio/show_control.h"
#include "tools/studio/source_watch.h"
#include "tools/studio/transport.h"

namespace {

struct KeyPress {
  int key;
  bool shift;
};

struct Studio {
  Transport transport;
  ShowControl show;
  LiveSources live;
  SourceWatch watch;
  bool graphicsReady;
  bool overlay;
  bool holdFrame;          // the next frame is composed at transport.showMs exactly (after a seek)
  int64_t anchorCounter;   // counter reading at which the running clock was at anchorMs
  int32_t anchorMs;
  std::vector<KeyPress> keys;  // keys of this iteration, taken from the event pump
  bool quitAsked;
  // For the overlay.
  double passMs[framePassCount];
  double framesPerSecond;
  int64_t lastFrameCounter;
  int lastRow;
  int32_t rowSeenMs;
};
Studio studio;

// Divided first, so that a counter of nanoseconds since boot cannot overflow.
int64_t nowMs() { return platformCounter() / std::max<int64_t>(platformCounterFrequency() / 1000, 1); }

void anchorClock(int32_t ms) {
  studio.anchorMs = ms;
  studio.anchorCounter = platformCounter();
}

int32_t runningClockMs() {
  const int64_t ticks = platformCounter() - studio.anchorCounter;
  return static_cast<int32_t>(studio.anchorMs + ticks * 1000 / platformCounterFrequency());
}

void seekTo(int32_t ms, const QuitState& quit) {
  studio.transport.showMs = ms;
  studio.transport.quit = quit;
  seekShow(studio.show, ms, quit, !studio.transport.paused);
  studio.lastRow = -1;
  anchorClock(ms);
  studio.holdFrame = true;
}

void setPaused(bool paused) {
  if (paused == studio.transport.paused) return;
  studio.transport.paused = paused;
  if (paused) {
    pauseShowSound(studio.show);
  } else {
    resumeShowSound(studio.show, studio.transport.showMs);
    anchorClock(studio.transport.showMs);
  }
}

// Each pass of the window's frame timed to its end; a pass the frame leaves out times as leaving its
// state only.
void startPassTimer(int, void* start) { *static_cast<int64_t*>(start) = platformCounter(); }

void stopPassTimer(int pass, void* start) {
  glFinish();
  const int64_t elapsed = platformCounter() - *static_cast<int64_t*>(start);
  studio.passMs[pass] = static_cast<double>(elapsed) * 1000.0 / platformCounterFrequency();
}

// Composes the frame at ms; with timed set, each pass is waited for and timed for the overlay.
bool composeStudioFrame(int32_t ms, bool timed) {
  int64_t start = 0;
  const bool drawn =
      timed ? composeShownFrameAt(ms, PassObserver{startPassTimer, stopPassTimer, &start}) : composeShownFrameAt(ms);
  // Past the quit time the program has ended: so does the studio.
  if (!drawn) platformPostQuit(0);
  return drawn;
}

void saveShownFrame() {
  // The state has not moved since the shown frame was composed: composing it again gives it.
  const int32_t ms = studio.transport.showMs;
  if (!composeStudioFrame(ms, false)) return;
  std::vector<unsigned char> rgb(captureBytes);
  readCaptureFrame(rgb.data());
  const std::string name = "studio-" + std::to_string(ms) + ".png";
  if (writeCapturePng(name.c_str(), rgb.data())) {
    tellStudio(studio.live, "saved " + name);
  } else {
    tellStudio(studio.live, "cannot write " + name);
  }
}

std::string loopText(const LoopSpan& loop) {
  if (!loop.hasIn && !loop.hasOut) return "no loop";
  const std::string in = loop.hasIn ? std::to_string(loop.inMs) : "?";
  const std::string out = loop.hasOut ? std::to_string(loop.outMs) : "?";
  return "loop " + in + ".." + out + (loopActive(loop) ? " repeats" : " (not yet a span)");
}

void handleKey(const KeyPress& press) {
  const KeyDecision d = decideKey(studio.transport, studio.show.facts, press.key, press.shift);
  switch (d.action) {
    case StudioAction::seek:
      seekTo(d.targetMs, d.quit);
      break;
    case StudioAction::togglePause:
      setPaused(!studio.transport.paused);
      break;
    case StudioAction::setLoop:
      studio.transport.loop = d.loop;
      tellStudio(studio.live, loopText(d.loop));
      break;
    case StudioAction::screenshot:
      saveShownFrame();
      break;
    case StudioAction::toggleOverlay:
      studio.overlay = !studio.overlay;
      break;
    case StudioAction::none:
      break;
  }
}

// Escape or a close: the exit screen from the frame on screen, then the end, as in the program.
void handleQuitRequest() {
  const int32_t ms = studio.transport.showMs;
  studio.transport.quit = QuitState{true, ms, true};
  quitRequested = true;
  quitRequestMs = ms;
  setPaused(false);
}

// The saved sources the watcher hands out, taken into the show; a finished score compile brings
// in the new song.
void applySourceChanges() {
  for (const SourceChange& change : takeSourceChanges(studio.watch, nowMs(), 25)) {
    switch (change.kind) {
      case SourceKind::shader:
        reloadShader(studio.live, change.name);
        break;
      case SourceKind::image:
        reloadImage(studio.live, change.name);
        break;
      case SourceKind::score:
        startScoreCompile(studio.live);
        break;
      case SourceKind::texts:
        reloadTexts(studio.live);
        break;
      case SourceKind::none:
        break;
    }
  }
  if (finishedScoreCompile(studio.live)) {
    // The new song at the same show time, with the quit and the pause as they were.
    measureSong(studio.show);
    seekTo(studio.transport.showMs, studio.transport.quit);
  }
}

void advanceClock() {
  if (studio.transport.paused || studio.holdFrame) return;
  updateMusicAndKicks(studio.show.loop);
  const ClockStep step = stepClock(studio.transport, runningClockMs());
  if (step.wrap) {
    seekTo(step.ms, quitAfterSeek(studio.transport.quit, step.ms));
    return;
  }
  studio.transport.showMs = step.ms;
  if (step.holdAtEnd) setPaused(true);
}

// True while the song is heard: the player then knows the row being played.
bool songHeard(const Studio& s) { return s.show.loop.song && s.show.loop.musicStarted && !s.transport.paused; }

// Notes the show time at which the heard row began, so that the overlay can tell the tick within it.
void followHeardRow() {
  if (!songHeard(studio)) return;
  const int row = getModuleRow(studio.show.loop.song);
  if (row != studio.lastRow) {
    studio.lastRow = row;
    studio.rowSeenMs = studio.transport.showMs;
  }
}

// The overlay's text, from the studio as it stands (the heard row as followHeardRow last noted it).
std::vector<std::string> overlayLines(const Studio& s) {
  const Transport& t = s.transport;
  std::vector<std::string> lines;
  char line[160];
  std::snprintf(line, sizeof line, "%s %d ms%s", t.paused ? "paused" : "playing", t.showMs,
                t.quit.requested ? (" - exit screen since " + std::to_string(t.quit.requestMs)).c_str() : "");
  lines.push_back(line);
  if (songHeard(s)) {
    // The tick within the heard row from the time since it began.
    const int tickMs = s.show.speed > 0 ? s.show.facts.rowMs / s.show.speed : 0;
    const int tick = tickMs > 0 ? std::min((t.showMs - s.rowSeenMs) / tickMs, s.show.speed - 1) : 0;
    std::snprintf(line, sizeof line, "order %d row %d tick %d", getModuleOrder(s.show.loop.song), s.lastRow, tick);
  } else {
    std::snprintf(line, sizeof line, "song %s", s.show.loop.playerReleased ? "released" : "waiting");
  }
  lines.push_back(line);
  if (s.show.noSoundDevice) lines.push_back("no sound device");
  std::snprintf(line, sizeof line, "last kick %d ms, neon colour %u", kickSync.lastKickMs, kickSync.neonIndex);
  lines.push_back(line);
  std::snprintf(line, sizeof line, "%.1f fps; ms per pass:", s.framesPerSecond);
  lines.push_back(line);
  // Three passes to a line, so that the panel stays inside the window.
  std::string passes;
  for (int i = 0; i < framePassCount; ++i) {
    std::snprintf(line, sizeof line, " %s %.1f", framePasses[i].name, s.passMs[i]);
    passes += line;
    if (i % 3 == 2 || i == framePassCount - 1) {
      lines.push_back(passes);
      passes.clear();
    }
  }
  lines.push_back(loopText(t.loop));
  // The latest message, a compile log included, a line at a time.
  const std::string& message = s.live.message;
  size_t start = 0;
  for (int n = 0; n < 12 && start < message.size(); ++n) {
    const size_t end = message.find('\n', start);
    lines.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void presentFrame() {
  const int64_t counter = platformCounter();
  if (studio.lastFrameCounter) {
    const double seconds = static_cast<double>(counter - studio.lastFrameCounter) / platformCounterFrequency();
    if (seconds > 0) studio.framesPerSecond = 0.9 * studio.framesPerSecond + 0.1 / seconds;
  }
  studio.lastFrameCounter = counter;
  if (!composeStudioFrame(studio.transport.showMs, studio.overlay)) return;
  if (studio.overlay) {
    followHeardRow();
    drawOverlay(overlayLines(studio));
  }
  platformSwapBuffers();
}

void paintWindow() {
  if (studio.graphicsReady) presentFrame();
}

void queueKey(int key, bool shift) {
  // Escape reaches the quit request too; the transport has nothing to do with it.
  if (key != platformKeyEscape) studio.keys.push_back({key, shift});
}

void queueQuitRequest() { studio.quitAsked = true; }

bool parseArguments(int argc, char** argv, std::string* tree) {
  *tree = DEMO_STUDIO_SOURCE_TREE;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tree") == 0 && i + 1 < argc) {
      *tree = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tree;
  if (!parseArguments(argc, argv, &tree)) {
    std::fprintf(stderr, "usage: studio [--tree DIR]\n");
    return 2;
  }
  // The same window and start-up as the program, without the question.
  const WindowDescription window = {false, paintWindow, nullptr, queueQuitRequest};
  int exitCode = 0;
  if (!platformCreateWindow(window, &exitCode)) return exitCode;
  if (!startGraphicsWithoutConsole()) {
    platformDestroyWindow();
    return 1;
  }
  warmUpFrames();
  platformSetKeyHandler(queueKey);

  if (!startLiveSources(studio.live, tree, DEMO_STUDIO_SONGC)) {
    std::fprintf(stderr, "studio: cannot make a folder for the compiled song; score changes are not taken up\n");
  }
  std::string watchError;
  if (!startSourceWatch(studio.watch, tree, &watchError)) {
    tellStudio(studio.live, "cannot watch the source tree " + tree + " (" + watchError +
                                "); the show runs with what it has");
  }

  startShowControl(studio.show, &platformAudioDevice);
  measureSong(studio.show);
  seekTo(0, QuitState{false, 0, false});
  studio.graphicsReady = true;
  platformShowWindow();

  for (;;) {
    if (!platformPumpOneEvent(&exitCode)) break;
    std::vector<KeyPress> keys;
    keys.swap(studio.keys);
    for (const KeyPress& press : keys) handleKey(press);
    if (studio.quitAsked) {
      studio.quitAsked = false;
      handleQuitRequest();
    }
    applySourceChanges();
    advanceClock();
    studio.holdFrame = false;
    presentFrame();
    // A paused show has nothing new to draw; the machine's other work comes first.
    if (studio.transport.paused) std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }

  studio.graphicsReady = false;
  platformSetKeyHandler(nullptr);
  finishShowControl(studio.show);
  stopSourceWatch(studio.watch);
  finishLiveSources(studio.live);
  platformDestroyWindow();
  return exitCode;
}
