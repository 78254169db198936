// Audio output: block records, conversion, queries, playback control, and the threaded ring driven
// by the in-memory device compared with an offline render of the same song.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "player/audio_device_memory.h"
#include "player/file_access.h"
#include "player/output.h"
#include "player/player.h"
#include "tests/playback/playback_fixtures.h"

namespace {

TEST(OutputConversion, RoundsToNearestEvenAndClamps) {
  const struct {
    float in;
    int16_t out;
  } cases[] = {
      {40000.0f, 32767},  {-40000.0f, -32768}, {2.5f, 2},         {-2.5f, -2},       {3.5f, 4},
      {-3.5f, -4},        {0.49f, 0},          {-0.5f, 0},        {32767.4f, 32767}, {32767.5f, 32767},
      {-32768.6f, -32768}, {1e30f, 32767},     {-std::numeric_limits<float>::infinity(), -32768},
  };
  for (const auto& c : cases) {
    int16_t out = 1234;
    convertMixedSamples(&c.in, &out, 1);
    EXPECT_EQ(out, c.out) << "input " << c.in;
  }
}

// Whole blocks go through the eight-wide loop and the odd tail through the scalar one: both must
// give every value what one value converted alone gives.
TEST(OutputConversion, LongRunsMatchSingleValues) {
  const float specials[] = {
      0.0f, -0.0f, 0.5f, 1.5f, -1.5f, 2.5f, -32768.5f, -32767.5f, 32766.5f, 32767.5f, 32768.0f, -32769.0f,
      2147483648.0f, -2147483648.0f, 3e9f, -3e9f, 1e-40f, -1e-40f,
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
  };
  std::vector<float> in(specials, specials + std::size(specials));
  // Every 4099th bit pattern: all exponents, both signs, and NaNs with payloads.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
    uint32_t word = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &word, sizeof f);
    in.push_back(f);
  }
  in.insert(in.end(), specials, specials + std::size(specials));  // the tail sees them too
  in.resize(in.size() / 8 * 8 + 5);
  std::vector<int16_t> out(in.size(), 1234);
  convertMixedSamples(in.data(), out.data(), static_cast<int32_t>(in.size()));
  for (size_t i = 0; i < in.size(); ++i) {
    int16_t single = 1234;
    convertMixedSamples(&in[i], &single, 1);
    float v = in[i];
    int16_t expected = std::isnan(v) ? 0 : static_cast<int16_t>(std::nearbyint(std::clamp(v, -32768.0f, 32767.0f)));
    ASSERT_EQ(single, expected) << "input " << v;
    ASSERT_EQ(out[i], expected) << "input " << v << " at " << i;
  }
}

TEST(PositionRecordWord, KeepsEveryFieldWhole) {
  const PositionRecord records[] = {{0, 0, 0}, {255, 255, -1}, {36, 63, 2147483647}, {1, 2, -2147483647 - 1}};
  for (const PositionRecord& r : records) {
    PositionRecord back = unpackPositionRecord(packPositionRecord(r));
    EXPECT_EQ(back.order, r.order);
    EXPECT_EQ(back.row, r.row);
    EXPECT_EQ(back.timeMs, r.timeMs);
  }
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMemoryAudioDevice();
    installAudioDevice(&memoryAudioDevice);
    useSong(melodySong(126, 6));
  }
  void TearDown() override {
    if (song) freeModule(song);
    stopModule();
    installAudioDevice(nullptr);
    resetMemoryAudioDevice();
  }
  void useSong(const XmSong& description) {
    if (song) freeModule(song);
    image = writeXm(description);
    song = loadImage(image);
    ASSERT_NE(song, nullptr);
  }
  // Records of the first blockCount blocks of an offline render, in block order.
  std::vector<PositionRecord> offlineRecords(int blockCount) {
    std::vector<PositionRecord> records;
    prepareOfflineOutput(song);
    for (int b = 0; b < blockCount; ++b) {
      int32_t index = modulePlayer.fillIndex;
      renderNextBlock();
      records.push_back(unpackPositionRecord(modulePlayer.positionRecords[index].load()));
    }
    stopModule();
    return records;
  }
  std::vector<uint8_t> image;
  Module* song = nullptr;
};

TEST_F(Output, FirstBlockAtBpm126HoldsTickZeroAndRecordsRow0Time19) {
  ASSERT_TRUE(playModule(song));
  PositionRecord first = unpackPositionRecord(modulePlayer.positionRecords[0].load());
  EXPECT_EQ(first.row, 0);
  EXPECT_EQ(first.timeMs, 19);
  EXPECT_EQ(getModuleOrder(song), 0);
  EXPECT_EQ(getModuleRow(song), 0);
  EXPECT_EQ(getModuleTimeMs(song), 19);
  // 874 frames of tick 0 and 10 of tick 1: the next block starts 864 frames into tick 1.
  EXPECT_EQ(song->samplesPerTick, 874);
}

TEST_F(Output, SongTimeFallsBehindBecauseEachStretchIsTruncated) {
  useSong(melodySong(125, 1));
  std::vector<PositionRecord> records = offlineRecords(3);
  // Ticks of 882 frames add 19 ms, not 20; the short stretches at block ends add nothing.
  EXPECT_EQ(records[0].timeMs, 19);
  EXPECT_EQ(records[1].timeMs, 38);
  EXPECT_EQ(records[2].timeMs, 57);
  // At speed 1 every tick is a row: the record names the row of the last tick begun in the block.
  EXPECT_EQ(records[0].row, 1);
  EXPECT_EQ(records[1].row, 2);
  EXPECT_EQ(records[2].row, 3);
}

TEST_F(Output, QueriesBeforePlaybackReportTheStart) {
  EXPECT_EQ(getModuleOrder(song), 0);
  EXPECT_EQ(getModuleRow(song), 0);
  EXPECT_EQ(getModuleTimeMs(song), 0);
  EXPECT_EQ(getChannel0Instrument(song), 1);
  EXPECT_EQ(getModuleRow(nullptr), 0);
  EXPECT_EQ(getChannel0Instrument(nullptr), 0);
}

TEST_F(Output, HeardPositionAndPlayedAudioFollowTheDevice) {
  const int totalBlocks = 420;
  std::vector<PositionRecord> records = offlineRecords(totalBlocks + 1);
  std::vector<int16_t> reference = renderOffline(song, totalBlocks);

  ASSERT_TRUE(playModule(song));
  ASSERT_TRUE(memoryAudioDeviceIsPlaying());
  // Steps of whole blocks, odd frame counts and nearly a whole ring, so the device stops inside
  // blocks and the ring wraps several times.
  const uint32_t steps[] = {1000, 884, 87000, 5, 20000, 87516, 884 * 3, 60000, 87000, 1};
  uint64_t played = 0;
  for (int round = 0; played + 87516 < uint64_t{totalBlocks} * 884; ++round) {
    uint32_t step = steps[round % std::size(steps)];
    playMemoryAudioDevice(step);
    played += step;
    waitForMixingThread();
    uint64_t block = played / 884;
    ASSERT_EQ(modulePlayer.currentBlock.load(), static_cast<int32_t>(block % 100)) << "after " << played;
    EXPECT_EQ(getModuleOrder(song), records[block].order);
    EXPECT_EQ(getModuleRow(song), records[block].row);
    EXPECT_EQ(getModuleTimeMs(song), records[block].timeMs);
  }
  const std::vector<int16_t>& capture = memoryAudioDeviceCapture();
  ASSERT_EQ(capture.size(), played * 2);
  EXPECT_TRUE(std::equal(capture.begin(), capture.end(), reference.begin()));
  // The song really changes over the render, so equal audio is not an accident of silence.
  EXPECT_GT(getModuleOrder(song) + getModuleRow(song), 0);
}

TEST_F(Output, ChannelZeroInstrumentFollowsTheHeardRow) {
  // Rows alternate instruments 1 and 2 in channel 0, in the second pattern the other way round.
  XmSong description = melodySong(125, 1);
  for (int row = 0; row < 16; ++row) xmCell(description.patterns[1], description.channels, row, 0).instrument = 2 - row % 2;
  useSong(description);
  ASSERT_TRUE(playModule(song));
  for (int step = 0; step < 40; ++step) {
    int row = getModuleRow(song);
    int order = getModuleOrder(song);
    EXPECT_EQ(getChannel0Instrument(song), order == 1 ? 2 - row % 2 : 1 + row % 2) << "order " << order << " row " << row;
    playMemoryAudioDevice(884 * 3);
    waitForMixingThread();
  }
}

// The song asked about need not be the one playing: a row it does not have reads as no instrument.
TEST_F(Output, ChannelZeroInstrumentOfAnotherSongStaysInsideItsPatterns) {
  XmSong shortDescription = melodySong(125, 1);
  for (XmPattern& pattern : shortDescription.patterns) {
    pattern.rows = 4;
    pattern.cells.resize(4 * shortDescription.channels);
  }
  std::vector<uint8_t> shortImage = writeXm(shortDescription);
  Module* shortSong = loadImage(shortImage);
  ASSERT_NE(shortSong, nullptr);
  useSong(melodySong(125, 1));
  ASSERT_TRUE(playModule(song));
  playMemoryAudioDevice(884 * 12);
  waitForMixingThread();
  ASSERT_GE(getModuleRow(song), 4);
  EXPECT_EQ(getChannel0Instrument(shortSong), 0);
  freeModule(shortSong);
}

TEST_F(Output, AFailedDeviceOpenLeavesZeroRecordsUntilTheNextStop) {
  setMemoryAudioDeviceOpenFails(true);
  EXPECT_FALSE(playModule(song));
  EXPECT_FALSE(memoryAudioDeviceIsOpen());
  EXPECT_TRUE(modulePlayer.positionRecordsExist.load());
  EXPECT_EQ(modulePlayer.song, song);
  EXPECT_EQ(getModuleRow(song), 0);
  EXPECT_EQ(getModuleTimeMs(song), 0);
  EXPECT_EQ(getChannel0Instrument(song), 1);
  EXPECT_TRUE(modulePlayer.threadFinished.load());
  EXPECT_TRUE(stopModule());
  EXPECT_FALSE(modulePlayer.positionRecordsExist.load());
  EXPECT_EQ(modulePlayer.song, nullptr);
}

TEST_F(Output, RefusesWithoutSongDeviceOrCallbacks) {
  EXPECT_FALSE(playModule(nullptr));
  EXPECT_FALSE(freeModule(nullptr));

  installAudioDevice(nullptr);
  EXPECT_FALSE(playModule(song));
  installAudioDevice(&memoryAudioDevice);

  ModuleFileCallbacks partial{memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek, nullptr};
  EXPECT_FALSE(installModuleFileCallbackSet(partial));
  EXPECT_FALSE(playModule(song));
  EXPECT_FALSE(memoryAudioDeviceIsOpen());
  EXPECT_FALSE(modulePlayer.positionRecordsExist.load());
  installModuleFileCallbacks();
  EXPECT_TRUE(playModule(song));
}

TEST_F(Output, StopWhenIdleOnlyRewindsTheRing) {
  prepareOfflineOutput(song);
  renderNextBlock();
  renderNextBlock();
  EXPECT_EQ(modulePlayer.fillIndex, 2);
  EXPECT_TRUE(stopModule());
  EXPECT_EQ(modulePlayer.fillIndex, 0);
  EXPECT_EQ(modulePlayer.currentBlock.load(), 0);
  EXPECT_TRUE(stopModule());
  EXPECT_EQ(modulePlayer.outputRing, nullptr);
}

TEST_F(Output, StopReturnsTheQueriesToTheStartAndClosesTheDevice) {
  ASSERT_TRUE(playModule(song));
  playMemoryAudioDevice(884 * 60);
  waitForMixingThread();
  ASSERT_NE(getModuleTimeMs(song), 0);
  EXPECT_TRUE(stopModule());
  EXPECT_TRUE(modulePlayer.threadFinished.load());
  EXPECT_FALSE(memoryAudioDeviceIsPlaying());
  EXPECT_FALSE(memoryAudioDeviceIsOpen());
  EXPECT_EQ(getModuleOrder(song), 0);
  EXPECT_EQ(getModuleRow(song), 0);
  EXPECT_EQ(getModuleTimeMs(song), 0);
  EXPECT_EQ(getChannel0Instrument(song), 1);
}

TEST_F(Output, FreeWhilePlayingStopsAndFrees) {
  ASSERT_TRUE(playModule(song));
  playMemoryAudioDevice(884 * 10);
  Module* freed = song;
  song = nullptr;
  EXPECT_TRUE(freeModule(freed));
  EXPECT_FALSE(memoryAudioDeviceIsOpen());
  EXPECT_TRUE(modulePlayer.threadFinished.load());
  Module* other = loadImage(image);
  EXPECT_EQ(getModuleRow(other), 0);
  EXPECT_EQ(getModuleTimeMs(other), 0);
  freeModule(other);
}

TEST_F(Output, PlayingAgainStartsFromTheBeginning) {
  std::vector<int16_t> reference = renderOffline(song, 10);
  ASSERT_TRUE(playModule(song));
  playMemoryAudioDevice(884 * 50);
  waitForMixingThread();
  ASSERT_TRUE(playModule(song));
  clearMemoryAudioDeviceCapture();
  EXPECT_EQ(getModuleTimeMs(song), 19);
  playMemoryAudioDevice(884 * 10);
  EXPECT_EQ(memoryAudioDeviceCapture(), reference);
}

// The device counts bytes in 32 bits and wraps after 2^32 (about 6.8 hours). Skipping whole rings
// brings the counter near the wrap without mixing hours of audio; the audio played across the wrap
// must still be the song, uninterrupted, and the heard position must keep following the device.
TEST_F(Output, DeviceCounterWrapKeepsTheRefillRule) {
  const int totalBlocks = 400;
  std::vector<int16_t> reference = renderOffline(song, totalBlocks);
  std::vector<PositionRecord> records = offlineRecords(totalBlocks + 1);

  ASSERT_TRUE(playModule(song));
  playMemoryAudioDevice(884 * 50);
  waitForMixingThread();
  uint64_t played = 884 * 50;
  uint32_t wholeRings = (0xFFFFFFFFu - memoryAudioDevicePosition()) / outputRingBytes;
  skipMemoryAudioDevice(wholeRings * outputRingBytes);
  waitForMixingThread();
  uint32_t beforeWrap = memoryAudioDevicePosition();
  ASSERT_GT(beforeWrap, 0xFFFFFFFFu - outputRingBytes);

  bool wrapped = false;
  while (played + 884 * 99 < uint64_t{totalBlocks} * 884) {
    playMemoryAudioDevice(884 * 37 + 100);
    played += 884 * 37 + 100;
    waitForMixingThread();
    wrapped = wrapped || memoryAudioDevicePosition() < beforeWrap;
    uint64_t block = played / 884;
    ASSERT_EQ(modulePlayer.currentBlock.load(), static_cast<int32_t>(block % 100));
    EXPECT_EQ(getModuleTimeMs(song), records[block].timeMs);
  }
  EXPECT_TRUE(wrapped);
  const std::vector<int16_t>& capture = memoryAudioDeviceCapture();
  ASSERT_EQ(capture.size(), played * 2);
  EXPECT_TRUE(std::equal(capture.begin(), capture.end(), reference.begin()));
}

}  // namespace
