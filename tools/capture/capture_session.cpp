#include "tools/capture/capture_session.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "gfx/gl_api.h"
#include "gfx/graphics_startup.h"
#include "platform/platform.h"
#include "player/audio_device_memory.h"
#include "player/offline_output.h"
#include "player/player.h"
#include "scenes/compose_frame.h"
#include "tools/capture/frame_grid.h"

namespace {
constexpr int32_t bytesPerFrame = 4;  // 16-bit stereo
}  // namespace

bool startGraphicsWithoutConsole() {
  // Start-up writes the shader sources and logs to standard output for the program's console;
  // a tool's output keeps only its own lines (the diagnostics still reach standard error).
  std::fflush(stdout);
  const int savedStdout = dup(STDOUT_FILENO);
  const int nullOutput = open("/dev/null", O_WRONLY);
  if (savedStdout >= 0 && nullOutput >= 0) dup2(nullOutput, STDOUT_FILENO);
  const bool started = startGraphics();
  std::fflush(stdout);
  if (savedStdout >= 0) {
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
  }
  if (nullOutput >= 0) close(nullOutput);
  return started;
}

bool openCaptureWindow() {
  // Without a display, SDL's offscreen driver renders through EGL on the same GL driver; the
  // program refuses such drivers unless they are chosen explicitly, so choose it here.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  // The tool composes its frames itself, and no one presses Escape in a hidden window.
  const WindowDescription window = {false, nullptr, nullptr, nullptr};
  int exitCode = 0;
  if (!platformCreateWindow(window, &exitCode)) {
    std::fprintf(stderr, "demo-capture: cannot open a window with an OpenGL context\n");
    return false;
  }
  if (!startGraphicsWithoutConsole()) {
    std::fprintf(stderr, "demo-capture: graphics start-up failed\n");
    platformDestroyWindow();
    return false;
  }
  platformSetSwapInterval(0);
  return true;
}

void closeCaptureWindow() { platformDestroyWindow(); }

void startShowReplay(ShowReplay& replay, const ShowSettings& settings) {
  replay = ShowReplay{};
  replay.settings = settings;
  elapsedMs = 0;
  quitRequested = false;
  quitRequestMs = 0;
  calmShow = settings.calm;
  kickSync = settings.manualKick ? settings.kick : KickSync{0, 0};
  Module* song = nullptr;
  if (!settings.manualKick) {
    resetMemoryAudioDevice();
    installAudioDevice(&memoryAudioDevice);
    installModuleFileCallbacks();
    song = loadModule();
    if (!song) std::fprintf(stderr, "demo-capture: the embedded song does not load; no kicks\n");
  }
  replay.loop = initialMainLoopState(song);
}

int32_t showReplayFrameMs(const ShowReplay& replay, int64_t index) {
  return gridFrameMs(index, replay.settings.fps);
}

void replayQuitRequest(bool asked, int32_t askedMs, int32_t frameMs) {
  // The request arrives through the event pump, before the player is polled: the first iteration
  // whose frame is at or after it records it, with the time it was asked at.
  if (asked && frameMs >= askedMs && !quitRequested) {
    quitRequested = true;
    quitRequestMs = askedMs;
  }
}

void hearShowReplayUntil(ShowReplay& replay, int64_t songFrame) {
  if (!replay.loop.musicStarted || replay.loop.playerReleased || !memoryAudioDeviceIsPlaying()) return;
  const int64_t played = memoryAudioDevicePosition() / bytesPerFrame;
  if (songFrame <= played) return;
  playMemoryAudioDevice(static_cast<uint32_t>(songFrame - played));
  if (replay.keepHeard) {
    const std::vector<int16_t>& capture = memoryAudioDeviceCapture();
    const int64_t skip = std::clamp<int64_t>(replay.heardFrom - played, 0, songFrame - played);
    replay.heard.insert(replay.heard.end(), capture.begin() + skip * 2, capture.end());
  }
  clearMemoryAudioDeviceCapture();
  waitForMixingThread();
}

bool showReplayFallenSilent(const ShowReplay& replay) {
  return replay.loop.playerReleased || (replay.loop.musicStarted && !memoryAudioDeviceIsPlaying());
}

namespace {

// One iteration of the live loop whose frame is composed at ms.
void replayIteration(ShowReplay& replay, int32_t ms) {
  const ShowSettings& s = replay.settings;
  replayQuitRequest(s.quit, s.quitMs, ms);
  if (s.manualKick) {
    elapsedMs = ms;
    return;
  }
  // The live loop starts the song in the iteration after its first frame at 13,700 ms or later,
  // somewhere between that frame's clock sample and the next one. The replay's device counts from
  // 13,700 ms itself, so the frame the kick rule sees and the sound heard with it share one clock.
  hearShowReplayUntil(replay, songFrameAtMs(ms - musicStartMs));
  updateMusicAndKicks(replay.loop);
  elapsedMs = ms;
}

}  // namespace

void advanceShowReplay(ShowReplay& replay, int32_t ms) {
  while (showReplayFrameMs(replay, replay.frameIndex) < ms) {
    replayIteration(replay, showReplayFrameMs(replay, replay.frameIndex));
    ++replay.frameIndex;
  }
  if (showReplayFrameMs(replay, replay.frameIndex) == ms) ++replay.frameIndex;
  replayIteration(replay, ms);
}

void finishShowReplay(ShowReplay& replay) {
  if (!replay.settings.manualKick && !replay.loop.playerReleased) freeModule(replay.loop.song);
  replay.loop.song = nullptr;
  replay.loop.playerReleased = true;
}

bool drawCaptureFrame(int32_t ms) { return composeShownFrameAt(ms); }

void readCaptureFrame(unsigned char* rgb) {
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, captureWidth, captureHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  // GL reads bottom row first; images list the top row first.
  unsigned char row[captureWidth * 3];
  for (int y = 0; y < captureHeight / 2; ++y) {
    unsigned char* top = rgb + y * captureWidth * 3;
    unsigned char* bottom = rgb + (captureHeight - 1 - y) * captureWidth * 3;
    std::memcpy(row, top, sizeof row);
    std::memcpy(top, bottom, sizeof row);
    std::memcpy(bottom, row, sizeof row);
  }
}

bool writeCapturePng(const char* path, const unsigned char* rgb) {
  return stbi_write_png(path, captureWidth, captureHeight, 3, rgb, captureWidth * 3) != 0;
}
