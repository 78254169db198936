// Songs nobody here wrote (Debian's bomberclone-data): each loads and plays a minute through the
// output ring, with sound in most of its seconds; and seeks in them and in the embedded song give
// the render from the beginning bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "player/file_access.h"
#include "player/output.h"
#include "player/player.h"
#include "tests/playback/playback_fixtures.h"
#include "tools/xmrender/render_length.h"

namespace {

std::vector<std::string> realSongs() {
  std::vector<std::string> songs;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(REAL_SONGS_DIR, error)) {
    if (entry.path().extension() == ".xm") songs.push_back(entry.path().string());
  }
  std::sort(songs.begin(), songs.end());
  return songs;
}

TEST(RealSongs, AllFiveLoadAndPlayAMinuteWithSound) {
  // Fetched at test time; without the network the test fails rather than skipping.
  ASSERT_EQ(std::system(FETCH_REAL_SONGS), 0) << FETCH_REAL_SONGS;
  ASSERT_EQ(realSongs().size(), 5u) << "looked in " << REAL_SONGS_DIR;
  const int blocksPerMinute = 60 * 44100 / outputBlockLength + 1;
  for (const std::string& path : realSongs()) {
    SCOPED_TRACE(path);
    installDiskFileCallbacks(path.c_str());
    Module* song = loadModule();
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(prepareOfflineOutput(song));
    double energy = 0;
    int loudSeconds = 0;
    double secondEnergy = 0;
    for (int b = 0; b < blocksPerMinute; ++b) {
      const int16_t* block = renderNextBlock();
      for (int i = 0; i < 2 * outputBlockLength; ++i) {
        double v = block[i];
        secondEnergy += v * v;
      }
      if ((b + 1) % 50 == 0) {
        // Root mean square over about a second, against a floor well below quiet music.
        if (std::sqrt(secondEnergy / (100.0 * outputBlockLength)) > 100) ++loudSeconds;
        energy += secondEnergy;
        secondEnergy = 0;
      }
    }
    EXPECT_GT(energy, 0);
    EXPECT_GE(loudSeconds, 40) << "too much silence";
    // Song time runs a little slow by design (each stretch is truncated to whole milliseconds).
    EXPECT_GE(modulePlayer.song->timeMs, 55000);
    stopModule();
    freeModule(song);
  }
}

TEST(RealSongs, SeeksInThemAndInTheEmbeddedSongGiveTheRenderFromTheBeginning) {
  ASSERT_EQ(std::system(FETCH_REAL_SONGS), 0) << FETCH_REAL_SONGS;
  std::vector<std::string> songs = realSongs();
  ASSERT_EQ(songs.size(), 5u) << "looked in " << REAL_SONGS_DIR;
  songs.insert(songs.begin(), "");  // the embedded song
  const int windowBlocks = 3;
  const uint64_t window = uint64_t{windowBlocks} * outputBlockLength;
  for (const std::string& path : songs) {
    SCOPED_TRACE(path.empty() ? "embedded song" : path);
    if (path.empty()) {
      installModuleFileCallbacks();
    } else {
      installDiskFileCallbacks(path.c_str());
    }
    Module* song = loadModule();
    ASSERT_NE(song, nullptr);
    const uint64_t pass = onePassFrames(song, 10 * 60 * 44100);
    // The start, inside the first tick, a third of the way (odd), the middle (a block end), two
    // thirds (odd), just before the end of the pass and after it (the song goes on from its restart).
    const uint64_t frames[] = {0, 441, pass / 3 + 17, pass / 2 / outputBlockLength * outputBlockLength,
                               pass * 2 / 3 + 883, pass - 1000, pass + 5000};
    std::vector<std::vector<float>> expected(std::size(frames));
    ASSERT_TRUE(prepareOfflineOutput(song));
    for (uint64_t at = 0; at < frames[std::size(frames) - 1] + window; at += outputBlockLength) {
      std::vector<float> mixed = mixedBlocks(1);
      for (size_t i = 0; i < std::size(frames); ++i) {
        uint64_t from = std::max(at, frames[i]);
        uint64_t to = std::min(at + outputBlockLength, frames[i] + window);
        if (from < to) expected[i].insert(expected[i].end(), mixed.begin() + 2 * (from - at), mixed.begin() + 2 * (to - at));
      }
    }
    stopModule();
    for (size_t i = 0; i < std::size(frames); ++i) {
      ASSERT_TRUE(seekSong(song, static_cast<uint32_t>(frames[i])));
      std::vector<float> got = mixedBlocks(windowBlocks);
      stopModule();
      EXPECT_EQ(std::memcmp(got.data(), expected[i].data(), got.size() * sizeof(float)), 0) << "seek to " << frames[i];
    }
    freeModule(song);
  }
}

}  // namespace
