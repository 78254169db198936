#include "tools/capture/capture_session.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "gfx/gl_api.h"
#include "gfx/graphics_startup.h"
#include "platform/platform.h"
#include "player/audio_device_memory.h"
#include "player/output.h"
#include "player/player.h"
#include "scenes/compose_frame.h"

namespace {
constexpr int32_t bytesPerFrame = 4;  // 16-bit stereo
constexpr int64_t sampleRate = 44100;
}  // namespace

bool openCaptureWindow() {
  // The tool composes its frames itself, and no one presses Escape in a hidden window.
  const WindowDescription window = {false, nullptr, nullptr, nullptr};
  int exitCode = 0;
  if (!platformCreateWindow(window, &exitCode)) {
    std::fprintf(stderr, "demo-capture: cannot open a window with an OpenGL context\n");
    return false;
  }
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
  if (!started) {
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

namespace {

int32_t replayFrameMs(const ShowReplay& replay, int64_t index) {
  return static_cast<int32_t>(index * 1000 / replay.settings.fps);
}

// One iteration of the live loop whose frame is composed at ms.
void replayIteration(ShowReplay& replay, int32_t ms) {
  const ShowSettings& s = replay.settings;
  // The quit request arrives through the event pump, before the player is polled.
  if (s.quit && ms >= s.quitMs && !quitRequested) {
    quitRequested = true;
    quitRequestMs = s.quitMs;
  }
  if (s.manualKick) {
    elapsedMs = ms;
    return;
  }
  // The device has played for as long as the frame clock ran since playback began.
  if (replay.loop.musicStarted && !replay.loop.playerReleased && memoryAudioDeviceIsPlaying()) {
    const int64_t due = (static_cast<int64_t>(ms) - replay.musicStartMs) * sampleRate / 1000 * bytesPerFrame;
    const int64_t played = memoryAudioDevicePosition();
    if (due > played) {
      playMemoryAudioDevice(static_cast<uint32_t>((due - played) / bytesPerFrame));
      clearMemoryAudioDeviceCapture();
      waitForMixingThread();
    }
  }
  const bool wasStarted = replay.loop.musicStarted;
  updateMusicAndKicks(replay.loop);
  if (!wasStarted && replay.loop.musicStarted) replay.musicStartMs = ms;
  elapsedMs = ms;
}

}  // namespace

void advanceShowReplay(ShowReplay& replay, int32_t ms) {
  while (replayFrameMs(replay, replay.frameIndex) < ms) {
    replayIteration(replay, replayFrameMs(replay, replay.frameIndex));
    ++replay.frameIndex;
  }
  if (replayFrameMs(replay, replay.frameIndex) == ms) ++replay.frameIndex;
  replayIteration(replay, ms);
}

void finishShowReplay(ShowReplay& replay) {
  if (!replay.settings.manualKick && !replay.loop.playerReleased) freeModule(replay.loop.song);
  replay.loop.song = nullptr;
  replay.loop.playerReleased = true;
}

bool drawCaptureFrame(int32_t ms) { return composeFrameAt(ms); }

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
