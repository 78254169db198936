#include <gtest/gtest.h>

#include <vector>

#include "player/player.h"
#include "scenes/demo_state.h"
#include "tools/capture/capture_session.h"
#include "tools/studio/kick_replay.h"

namespace {
// What the frame at ms is composed with.
struct ReplayedState {
  int32_t ms;
  KickSync kick;
  bool quitRequested;
  int32_t quitRequestMs;
  int prevRow, prevInstrument, lastInstrument;
  bool musicStarted, playerReleased;
};

ReplayedState stateNow(int32_t ms, const MainLoopState& loop) {
  return {ms,          kickSync,           quitRequested,     quitRequestMs,      loop.prevRow,
          loop.prevInstrument, loop.lastInstrument, loop.musicStarted, loop.playerReleased};
}

// demo-capture's replay, with the song mixed on the in-memory device, at each of the times.
std::vector<ReplayedState> captureReplay(const std::vector<int32_t>& times, const QuitState& quit) {
  ShowSettings settings{};
  settings.fps = 60;
  settings.quit = quit.requested;
  settings.quitMs = quit.requestMs;
  ShowReplay replay;
  startShowReplay(replay, settings);
  std::vector<ReplayedState> states;
  for (int32_t ms : times) {
    advanceShowReplay(replay, ms);
    states.push_back(stateNow(ms, replay.loop));
  }
  finishShowReplay(replay);
  return states;
}

void expectSameStates(const std::vector<int32_t>& times, const QuitState& quit) {
  const std::vector<ReplayedState> want = captureReplay(times, quit);
  installModuleFileCallbacks();
  Module* song = loadModule();
  ASSERT_NE(song, nullptr);
  for (const ReplayedState& w : want) {
    const MainLoopState loop = replayKicks(song, w.ms, quit);
    const ReplayedState got = stateNow(w.ms, loop);
    EXPECT_EQ(elapsedMs, w.ms);
    EXPECT_EQ(got.kick.lastKickMs, w.kick.lastKickMs) << "at " << w.ms;
    EXPECT_EQ(got.kick.neonIndex, w.kick.neonIndex) << "at " << w.ms;
    EXPECT_EQ(got.quitRequested, w.quitRequested) << "at " << w.ms;
    EXPECT_EQ(got.quitRequestMs, w.quitRequestMs) << "at " << w.ms;
    EXPECT_EQ(got.prevRow, w.prevRow) << "at " << w.ms;
    EXPECT_EQ(got.prevInstrument, w.prevInstrument) << "at " << w.ms;
    EXPECT_EQ(got.lastInstrument, w.lastInstrument) << "at " << w.ms;
    EXPECT_EQ(got.musicStarted, w.musicStarted) << "at " << w.ms;
    EXPECT_EQ(got.playerReleased, w.playerReleased) << "at " << w.ms;
    EXPECT_EQ(loop.song, w.playerReleased ? nullptr : song) << "at " << w.ms;
  }
  freeModule(song);
}
}  // namespace

// The kicks found from the rows alone are the capture's, mixed sound and all: around the music's
// start, on and off the frame grid, through the whole song, and across a quit.
TEST(StudioKickReplay, SameStateAsTheCapturesReplay) {
  std::vector<int32_t> times = {0, 13699, 13700, 13716, 13717, 13733, 18820, 24750, 36319};
  for (int32_t ms = 40001; ms < 300000; ms += 4999) times.push_back(ms);
  expectSameStates(times, QuitState{false, 0, false});
  expectSameStates({149990, 150000, 150001, 150016, 152000, 153000}, QuitState{true, 150000, false});
}
