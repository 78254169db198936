// Play, stop and free over and over while another thread keeps asking where playback is; run under
// ThreadSanitizer, this finds unsynchronised sharing between the main thread, the mixing thread
// and the queries.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "player/audio_device_memory.h"
#include "player/output.h"
#include "player/player.h"
#include "tests/playback/playback_fixtures.h"

namespace {

TEST(PlaybackThreads, CyclesOfPlayStopAndFreeWhileQueriesPoll) {
  resetMemoryAudioDevice();
  installAudioDevice(&memoryAudioDevice);
  std::vector<uint8_t> image = writeXm(melodySong(125, 1));
  // The poller's own song stays loaded throughout; the cycles load and free their own copies.
  Module* polled = loadImage(image);
  ASSERT_NE(polled, nullptr);

  std::atomic<bool> done{false};
  std::atomic<long> readings{0};
  std::atomic<int> badReadings{0};
  std::thread poller([&] {
    while (!done.load()) {
      int order = getModuleOrder(polled);
      int row = getModuleRow(polled);
      getModuleTimeMs(polled);
      int instrument = getChannel0Instrument(polled);
      // At most the furthest start plus what the cycles play, even while a stop resets the device.
      if (getModuleFrame(polled) > 400000) badReadings.fetch_add(1);
      if (order > 2 || row > 15 || instrument < 0 || instrument > 2) badReadings.fetch_add(1);
      readings.fetch_add(1);
    }
  });

  for (int cycle = 0; cycle < 24; ++cycle) {
    Module* song = loadImage(image);
    ASSERT_NE(song, nullptr);
    // Every other cycle starts part-way into the song, as a seek does.
    ASSERT_TRUE(cycle % 2 ? playModuleFrom(song, 884 * 7 * static_cast<uint32_t>(cycle) + 13) : playModule(song));
    for (int step = 0; step < 1 + cycle % 4; ++step) {
      playMemoryAudioDevice(884 * (20 + 13 * step));
      if (step % 2 == 0) waitForMixingThread();
    }
    if (cycle % 3 == 0) {
      EXPECT_TRUE(stopModule());
      if (cycle % 2 == 0) {
        EXPECT_TRUE(playModule(song));  // a restart after a stop
      } else {
        EXPECT_TRUE(playModuleFrom(song, 20000));  // a resume after a pause
      }
    }
    EXPECT_TRUE(freeModule(song));
  }
  done.store(true);
  poller.join();
  EXPECT_GT(readings.load(), 0);
  EXPECT_EQ(badReadings.load(), 0);
  freeModule(polled);
  installAudioDevice(nullptr);
  resetMemoryAudioDevice();
}

}  // namespace
