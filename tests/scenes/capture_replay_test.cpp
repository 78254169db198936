// The main loop as demo-capture replays it: the live kick rule over the embedded song on the
// in-memory audio device, with the device following the frame times.
#include <gtest/gtest.h>

#include <vector>

#include "player/audio_device_memory.h"
#include "scenes/demo_state.h"
#include "tools/capture/capture_session.h"

namespace {

struct Snapshot {
  int32_t lastKickMs;
  uint32_t neonIndex;
  bool musicStarted;
};

std::vector<Snapshot> replay(ShowSettings settings, const std::vector<int32_t>& times) {
  ShowReplay r;
  startShowReplay(r, settings);
  std::vector<Snapshot> out;
  for (int32_t ms : times) {
    advanceShowReplay(r, ms);
    out.push_back(Snapshot{kickSync.lastKickMs, kickSync.neonIndex, r.loop.musicStarted});
  }
  finishShowReplay(r);
  return out;
}

ShowSettings live(int fps) {
  ShowSettings s{};
  s.fps = fps;
  return s;
}

TEST(CaptureReplay, MusicAndKicksStartAt13700) {
  const std::vector<int32_t> times = {5000, 13690, 13720, 20000, 30000};
  std::vector<Snapshot> s = replay(live(60), times);
  EXPECT_EQ(s[0].lastKickMs, 0);
  EXPECT_FALSE(s[1].musicStarted);
  EXPECT_EQ(s[1].lastKickMs, 0);
  EXPECT_TRUE(s[2].musicStarted);
  // Every kick carries the time of a frame the loop drew: a frame of the 60 fps grid.
  for (size_t i = 3; i < s.size(); ++i) {
    EXPECT_GE(s[i].lastKickMs, 13700) << times[i];
    EXPECT_LE(s[i].lastKickMs, times[i]) << times[i];
    const int32_t k = s[i].lastKickMs;
    EXPECT_EQ(static_cast<int32_t>((k * 60 + 999) / 1000 * 1000 / 60), k) << k;
  }
  EXPECT_NE(s[3].lastKickMs, s[4].lastKickMs);
}

// The device the kicks are read from runs on the show's clock from 13,700 ms, whatever the frame
// rate, so a video's sound placed there is the sound the frames' kicks come from. (In the
// iteration that starts the song the kick rule has already read the silent player.)
TEST(CaptureReplay, TheDeviceHasPlayedTheSongSince13700) {
  struct Case {
    int fps;
    int32_t ms;
  };
  const Case cases[] = {{60, 13733}, {60, 20000}, {7, 14000}, {7, 30000}, {25, 13800}};
  for (const Case& c : cases) {
    ShowReplay r;
    startShowReplay(r, live(c.fps));
    advanceShowReplay(r, c.ms);
    EXPECT_EQ(memoryAudioDevicePosition() / 4, uint32_t((c.ms - 13700) * 44100 / 1000)) << c.fps << " " << c.ms;
    finishShowReplay(r);
  }
}

TEST(CaptureReplay, SameFramesGiveTheSameKicks) {
  const std::vector<int32_t> times = {15000, 17000, 21000, 26000, 33000};
  std::vector<Snapshot> a = replay(live(50), times);
  std::vector<Snapshot> b = replay(live(50), times);
  for (size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(a[i].lastKickMs, b[i].lastKickMs) << times[i];
    EXPECT_EQ(a[i].neonIndex, b[i].neonIndex) << times[i];
  }
}

TEST(CaptureReplay, QuitReleasesThePlayerAndFreezesTheKicks) {
  ShowSettings settings = live(60);
  settings.quit = true;
  settings.quitMs = 18000;
  ShowReplay r;
  startShowReplay(r, settings);
  advanceShowReplay(r, 17990);
  EXPECT_FALSE(quitRequested);
  advanceShowReplay(r, 18000);
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(quitRequestMs, 18000);
  EXPECT_TRUE(r.loop.playerReleased);
  const KickSync atQuit = kickSync;
  advanceShowReplay(r, 20900);
  EXPECT_EQ(kickSync.lastKickMs, atQuit.lastKickMs);
  EXPECT_EQ(kickSync.neonIndex, atQuit.neonIndex);
  finishShowReplay(r);
}

TEST(CaptureReplay, ManualKickHoldsWithoutMusic) {
  ShowSettings settings = live(60);
  settings.manualKick = true;
  settings.kick = KickSync{31234, 2};
  ShowReplay r;
  startShowReplay(r, settings);
  advanceShowReplay(r, 40000);
  EXPECT_EQ(kickSync.lastKickMs, 31234);
  EXPECT_EQ(kickSync.neonIndex, 2u);
  EXPECT_EQ(elapsedMs, 40000);
  EXPECT_FALSE(r.loop.musicStarted);
  finishShowReplay(r);
}

}  // namespace
