/*
 * Drives applyKickRule one simulated player iteration at a time through the globals elapsedMs and
 * kickSync, records each change of kickSync as a kick, and checks which row and instrument
 * sequences kick, how the neon index cycles, and what updateMusicAndKicks does with no song. Each
 * run resets kickSync first, since the globals would otherwise carry one case into the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/main_loop.h"
#include "scenes/demo_state.h"

namespace {
// One loop iteration as the player would report it, and the frame time it runs at.
struct Iteration {
  int elapsed;
  int row;
  int instrument;
};

// The two vectors stay parallel: one entry in each for every detected change.
struct KickTrace {
  std::vector<int> kickTimes;
  std::vector<unsigned> neonAfterEach;
};

KickTrace runIterations(const std::vector<Iteration>& iterations) {
  kickSync = KickSync{0, 0};
  MainLoopState loop = initialMainLoopState(nullptr);
  KickTrace trace;
  for (const Iteration& it : iterations) {
    elapsedMs = it.elapsed;
    int32_t before = kickSync.lastKickMs;
    unsigned neonBefore = kickSync.neonIndex;
    applyKickRule(loop, it.row, it.instrument);
    // A change in either field counts, so a kick at the same time as the previous one still shows
    // through neonIndex.
    if (kickSync.neonIndex != neonBefore || kickSync.lastKickMs != before) {
      trace.kickTimes.push_back(kickSync.lastKickMs);
      trace.neonAfterEach.push_back(kickSync.neonIndex);
    }
  }
  return trace;
}
}  // namespace

TEST(KickRule, TableOfSituations) {
  struct Case {
    const char* what;
    std::vector<Iteration> iterations;
    std::vector<int> kicks;
  };
  // The last case shows the kick stamped with the frame time of its own iteration: rows change at
  // 17 and 50 with instrument 2, so the kicks read 17 and 50.
  const std::vector<Case> cases = {
      {"before playback the row reads 0 like prevRow starts, so nothing kicks",
       {{10, 0, 1}, {20, 0, 1}, {30, 0, 2}}, {}},
      {"first row change with the instrument seen before gives no kick, non-zero as it is",
       {{10, 0, 1}, {20, 1, 1}}, {}},
      {"first row change with a changed instrument kicks",
       {{10, 0, 0}, {20, 1, 3}}, {20}},
      {"same instrument on a new row gives no kick",
       {{10, 0, 0}, {20, 1, 3}, {30, 2, 3}}, {20}},
      {"instrument change without a row change gives no kick",
       {{10, 0, 0}, {20, 1, 3}, {30, 1, 4}, {40, 1, 5}}, {20}},
      {"an empty cell never kicks, and the same instrument kicks again after it",
       {{10, 0, 0}, {20, 1, 3}, {30, 2, 0}, {40, 3, 3}}, {20, 40}},
      {"the kick carries the time of the last drawn frame",
       {{10, 0, 0}, {17, 1, 2}, {33, 2, 0}, {50, 3, 2}}, {17, 50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runIterations(c.iterations).kickTimes, c.kicks) << c.what;
  }
}

TEST(KickRule, NeonIndexRunsOneTwoZeroOne) {
  // The first iteration stays on row 0 and does not kick; the next four do, moving neonIndex from
  // 0 through 1, 2, then back to 0 and 1.
  KickTrace trace = runIterations({{0, 0, 0}, {10, 1, 1}, {20, 2, 2}, {30, 3, 1}, {40, 4, 2}});
  EXPECT_EQ(trace.neonAfterEach, (std::vector<unsigned>{1, 2, 0, 1}));
}

TEST(MainLoop, WithoutASongNothingKicksAndQuittingReleasesOnce) {
  kickSync = KickSync{0, 0};
  quitRequested = false;
  MainLoopState loop = initialMainLoopState(nullptr);
  // The 16 ms steps run to just under 20,000 ms, far enough for musicStarted to be set even though
  // the song is null.
  for (int t = 0; t < 20000; t += 16) {
    elapsedMs = t;
    updateMusicAndKicks(loop);
  }
  EXPECT_TRUE(loop.musicStarted);
  EXPECT_EQ(kickSync.neonIndex, 0u);
  quitRequested = true;
  updateMusicAndKicks(loop);
  EXPECT_TRUE(loop.playerReleased);
  EXPECT_EQ(loop.song, nullptr);
  // quitRequested is global, so it is cleared again to keep later tests from running as if
  // quitting.
  quitRequested = false;
}
