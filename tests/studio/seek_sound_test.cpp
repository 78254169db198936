#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "player/audio_device_memory.h"
#include "player/offline_output.h"
#include "player/player.h"
#include "scenes/demo_state.h"
#include "tools/studio/show_control.h"

namespace {
// The song as xmrender renders it: the player's own output from the start, offline.
std::vector<int16_t> renderSongFrames(int64_t frames) {
  installModuleFileCallbacks();
  Module* song = loadModule();
  EXPECT_NE(song, nullptr);
  std::vector<int16_t> out;
  prepareOfflineOutput(song);
  while (static_cast<int64_t>(out.size()) < frames * 2) {
    const int16_t* block = renderNextBlock();
    out.insert(out.end(), block, block + 2 * outputBlockLength);
  }
  freeModule(song);
  out.resize(static_cast<size_t>(frames) * 2);
  return out;
}

// What the device plays next, count frames.
std::vector<int16_t> hear(uint32_t count) {
  clearMemoryAudioDeviceCapture();
  playMemoryAudioDevice(count);
  return memoryAudioDeviceCapture();
}

// Index of the first differing value, or -1.
int64_t firstDifference(const std::vector<int16_t>& heard, const std::vector<int16_t>& song, int64_t fromFrame) {
  for (size_t i = 0; i < heard.size(); ++i)
    if (heard[i] != song[static_cast<size_t>(fromFrame) * 2 + i]) return static_cast<int64_t>(i);
  return -1;
}
}  // namespace

// After a seek the device plays the song from the frame of the show time on, exactly; a pause
// and resume at another time plays from that time's frame, so nothing is skipped or repeated.
TEST(StudioSeekSound, TheSongIsHeardFromTheFrameOfTheShowTime) {
  constexpr uint32_t listen = 3000;
  const std::vector<int16_t> song = renderSongFrames(songFrameAt(290000) + listen);
  ShowControl show;
  startShowControl(show, &memoryAudioDevice);
  measureSong(show);
  const QuitState noQuit{false, 0, false};

  const int32_t moments[] = {musicStartMs, musicStartMs + 1, 18821, 36200, 123457, 290000};
  for (int32_t ms : moments) {
    seekShow(show, ms, noQuit, true);
    ASSERT_TRUE(memoryAudioDeviceIsPlaying()) << ms;
    EXPECT_EQ(firstDifference(hear(listen), song, songFrameAt(ms)), -1) << "seek to " << ms;
    EXPECT_EQ(elapsedMs, ms);
  }

  // Paused at 50,000 ms after a seek to 40,000; resumed, the sound goes on from 50,000 ms.
  seekShow(show, 40000, noQuit, true);
  pauseShowSound(show);
  EXPECT_FALSE(memoryAudioDeviceIsPlaying());
  resumeShowSound(show, 50000);
  EXPECT_EQ(firstDifference(hear(listen), song, songFrameAt(50000)), -1);

  // Before the music's start and on the exit screen nothing plays.
  seekShow(show, 5000, noQuit, true);
  EXPECT_FALSE(memoryAudioDeviceIsPlaying());
  seekShow(show, 100500, QuitState{true, 100000, false}, true);
  EXPECT_TRUE(quitRequested);
  EXPECT_FALSE(memoryAudioDeviceIsPlaying());
  EXPECT_EQ(show.loop.song, nullptr);
  finishShowControl(show);
}

// With no sound device the song follows the show clock silently: the position moves on from the
// frame of the show time at the pace of the clock, and the show says why nothing is heard.
TEST(StudioSeekSound, WithoutASoundDeviceTheSongFollowsTheClockSilently) {
  ShowControl show;
  startShowControl(show, &memoryAudioDevice);
  measureSong(show);
  setMemoryAudioDeviceOpenFails(true);
  auto before = std::chrono::steady_clock::now();
  seekShow(show, 36200, QuitState{false, 0, false}, true);
  EXPECT_TRUE(show.noSoundDevice);
  const uint32_t start = songFrameAt(36200);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  uint32_t frame = getModuleFrame(show.loop.song);
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_GE(frame, start + static_cast<uint32_t>(0.3 * 44100));
  EXPECT_LE(frame, start + static_cast<uint32_t>(elapsed * 44100) + 1);
  EXPECT_NE(getModuleRow(show.loop.song) + getModuleOrder(show.loop.song), 0) << "the position as if heard";
  // A device that opens again is used again at the next start.
  setMemoryAudioDeviceOpenFails(false);
  seekShow(show, 36200, QuitState{false, 0, false}, true);
  EXPECT_FALSE(show.noSoundDevice);
  EXPECT_TRUE(memoryAudioDeviceIsPlaying());
  finishShowControl(show);
  resetMemoryAudioDevice();
}
