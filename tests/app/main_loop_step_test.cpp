// The main loop's step, driven one iteration at a time on the real window, frame composer and
// clock, with a player that records what the loop asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"
#include "scenes/demo_state.h"
#include "tests/support/gl_test_support.h"

namespace {
// The player's calls in order: r row, i instrument, P play, F release.
std::string playerCalls;

int recordRow(Module*) {
  playerCalls += 'r';
  return 0;
}
int recordInstrument(Module*) {
  playerCalls += 'i';
  return 0;
}
bool recordPlay(Module*) {
  playerCalls += 'P';
  return true;
}
bool recordRelease(Module*) {
  playerCalls += 'F';
  return true;
}

// Never read: the recording player only needs the loop to hold a song.
char songStandIn;
Module* const song = reinterpret_cast<Module*>(&songStandIn);

// The frame clock reads `ms` (and on, as time passes) from now.
void setClockReading(int32_t ms) {
  frameClock.origin = platformCounter() - static_cast<int64_t>(ms) * frameClock.frequency / 1000;
}

struct Iteration {
  int32_t clockMs;    // what the clock reads when the iteration starts
  bool quit;          // Escape pressed just before it, at that reading
  const char* calls;  // what the iteration asks of the player
};

class MainLoopStep : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    saved = loopPlayer;
    loopPlayer = LoopPlayer{recordRow, recordInstrument, recordPlay, recordRelease};
  }
  void TearDown() override {
    loopPlayer = saved;
    setTestFrameState(0, KickSync{0, 0});
  }
  LoopPlayer saved;
};
}  // namespace

// Times are far from every threshold, so how long a frame takes to draw changes no row.
TEST_F(MainLoopStep, StartsTheMusicOnceAndReleasesThePlayerOnce) {
  struct Case {
    const char* what;
    std::vector<Iteration> iterations;
  };
  const std::vector<Case> cases = {
      {"the music starts in the iteration after the first frame at 13,700 ms, once",
       {{1000, false, "ri"}, {13700, false, "ri"}, {14500, false, "riP"}, {15000, false, "ri"}}},
      {"a quit before 13,700 ms releases the player at the next iteration; the music never starts, "
       "even with the exit screen held past 13,700 ms",
       {{1000, false, "ri"},
        {2000, true, "riF"},
        {4000, true, ""},
        {13700, true, ""},
        {14500, true, ""},
        {15000, true, ""}}},
      {"a quit in the iteration that starts the music: the music starts first, then the release",
       {{13700, false, "ri"}, {14500, true, "riPF"}, {15000, false, ""}, {16000, false, ""}}},
      {"after the release the player is asked nothing and released no more",
       {{20000, false, "ri"}, {20500, false, "riP"}, {21000, true, "riF"}, {22000, true, ""}, {23000, false, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setTestFrameState(0, KickSync{0, 0});
    MainLoopState loop = initialMainLoopState(song);
    for (size_t n = 0; n < c.iterations.size(); ++n) {
      const Iteration& it = c.iterations[n];
      setClockReading(it.clockMs);
      if (it.quit) requestQuit();
      playerCalls.clear();
      int exitCode = -1;
      ASSERT_TRUE(stepDemo(loop, &exitCode)) << "iteration " << n << " ended the loop";
      EXPECT_EQ(playerCalls, it.calls) << "iteration " << n << " at " << it.clockMs << " ms";
      EXPECT_GE(elapsedMs, it.clockMs) << "iteration " << n << " composed its frame from the clock";
    }
  }
}
