// Songs nobody here wrote (Debian's bomberclone-data): each loads and plays a minute through the
// output ring, with sound in most of its seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "player/file_access.h"
#include "player/output.h"
#include "player/player.h"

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

}  // namespace
