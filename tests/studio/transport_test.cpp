/*
 * Tests the studio transport as pure functions, with no clock or window. songFrameAt, the 60 fps
 * grid helpers and songRowMs convert times. decideKey maps a key on a Transport snapshot to an
 * action, a target time, a loop and a quit state. stepClock advances the show with loop wrapping
 * and the exit-screen hold. Each case builds its Transport through at().
 */
#include <gtest/gtest.h>

#include "platform/key_events.h"
#include "scenes/demo_state.h"
#include "tools/studio/transport.h"

namespace {
constexpr QuitState noQuit{false, 0, false};
// From the cases: 119 is the row length that shift-arrow steps by, and 298454 is the quit time
// that key 6 jumps 1000 ms past.
const SongFacts facts{119, 298454};

// The loop span starts cleared, and no quit is requested unless one is passed in.
Transport at(int32_t ms, bool paused, QuitState quit = noQuit) { return Transport{ms, paused, {false, false, 0, 0}, quit}; }
}  // namespace

// Song frame of a show time: 44.1 frames a millisecond from the music's start, always floored.
TEST(StudioTime, SongFramesAndFrameGrid) {
  EXPECT_EQ(songFrameAt(musicStartMs), 0);
  EXPECT_EQ(songFrameAt(musicStartMs + 1), 44);
  EXPECT_EQ(songFrameAt(musicStartMs + 10), 441);
  EXPECT_EQ(songFrameAt(musicStartMs + 284750), 12557475);
  // Floored, not truncated: -1 ms is -44.1 frames, which becomes -45.
  EXPECT_EQ(songFrameAt(musicStartMs - 1), -45);

  // demo-capture's 60 fps grid: 0, 16, 33, 50, 66, ...
  struct Case {
    int32_t ms, next, previous;
  };
  // Frame n sits at n*1000/60 floored. previousGridMs goes strictly below its argument, so 16 goes
  // back to 0 and 17 to 16.
  const Case cases[] = {{0, 16, 0}, {16, 33, 0}, {17, 33, 16}, {33, 50, 16}, {18820, 18833, 18816}, {18833, 18850, 18816}};
  for (const Case& c : cases) {
    EXPECT_EQ(nextGridMs(c.ms), c.next) << c.ms;
    EXPECT_EQ(previousGridMs(c.ms), c.previous) << c.ms;
  }
  EXPECT_EQ(songRowMs(6, 126), 119);
  EXPECT_EQ(songRowMs(16, 126), 317);
  // A zero second argument gives 0 rather than failing.
  EXPECT_EQ(songRowMs(6, 0), 0);
}

TEST(StudioTransport, KeysSeekPauseLoopAndJump) {
  struct Case {
    const char* what;
    Transport from;
    int key;
    bool shift;
    StudioAction action;
    int32_t targetMs;
    QuitState quit;
  };
  const QuitState exitQuit{true, 298454, false};
  // Paused, the arrows step one grid frame (5000 to 5016 or 4983); running, they step 1000 ms,
  // clamped at 0. Moment 6 lands 1000 ms past the quit and sets it. A seek to before requestMs
  // drops the quit, and seeks inside the exit screen stop at requestMs + 3000 = 301454.
  const Case cases[] = {
      {"space pauses", at(5000, false), ' ', false, StudioAction::togglePause, 5000, noQuit},
      {"right runs on a second", at(5000, false), platformKeyRight, false, StudioAction::seek, 6000, noQuit},
      {"left stops at 0", at(400, false), platformKeyLeft, false, StudioAction::seek, 0, noQuit},
      {"paused right is one grid frame", at(5000, true), platformKeyRight, false, StudioAction::seek, 5016, noQuit},
      {"paused left is one grid frame", at(5000, true), platformKeyLeft, false, StudioAction::seek, 4983, noQuit},
      {"shift is one row", at(5000, true), platformKeyRight, true, StudioAction::seek, 5119, noQuit},
      {"home", at(5000, false), platformKeyHome, false, StudioAction::seek, 0, noQuit},
      {"moment 3", at(100000, false), '3', false, StudioAction::seek, 18820, noQuit},
      {"moment 3 leaves the exit screen", at(299000, false, exitQuit), '3', false, StudioAction::seek, 18820, noQuit},
      {"moment 6 is the exit screen", at(5000, false), '6', false, StudioAction::seek, 299454, exitQuit},
      {"inside the exit screen the quit holds", at(299454, true, exitQuit), platformKeyLeft, false, StudioAction::seek,
       299450, exitQuit},
      {"before the quit it is dropped", at(299000, false, exitQuit), platformKeyLeft, false, StudioAction::seek, 298000,
       noQuit},
      {"the exit screen ends 3 s after the quit", at(301000, false, exitQuit), platformKeyRight, false,
       StudioAction::seek, 301454, exitQuit},
      {"s saves", at(5000, false), 's', false, StudioAction::screenshot, 5000, noQuit},
      {"tab", at(5000, false), platformKeyTab, false, StudioAction::toggleOverlay, 5000, noQuit},
      {"other keys do nothing", at(5000, false), 'x', false, StudioAction::none, 5000, noQuit},
  };
  for (const Case& c : cases) {
    const KeyDecision d = decideKey(c.from, facts, c.key, c.shift);
    EXPECT_EQ(d.action, c.action) << c.what;
    EXPECT_EQ(d.targetMs, c.targetMs) << c.what;
    EXPECT_EQ(d.quit.requested, c.quit.requested) << c.what;
    // requestMs is checked only when a quit is expected; a dropped quit's time is left unchecked.
    if (c.quit.requested) {
      EXPECT_EQ(d.quit.requestMs, c.quit.requestMs) << c.what;
    }
  }
}

TEST(StudioTransport, LoopSpanWrapsAndExitScreenHolds) {
  Transport t = at(5000, false);
  t.loop = decideKey(t, facts, 'i', false).loop;
  t.showMs = 7000;
  t.loop = decideKey(t, facts, 'o', false).loop;
  ASSERT_TRUE(loopActive(t.loop));
  EXPECT_EQ(t.loop.inMs, 5000);
  EXPECT_EQ(t.loop.outMs, 7000);

  t.showMs = 6990;
  // Going from 6990 to 6999 stays inside the 5000 to 7000 span; 7004 reaches the out point and
  // wraps back to the in point, 5000.
  const ClockStep inside = stepClock(t, 6999);
  EXPECT_FALSE(inside.wrap);
  EXPECT_EQ(inside.ms, 6999);
  const ClockStep wrap = stepClock(t, 7004);
  EXPECT_TRUE(wrap.wrap);
  EXPECT_EQ(wrap.ms, 5000);
  // Started where O was pressed, the show goes round; seeked past the span, it plays on.
  t.showMs = 7000;
  EXPECT_TRUE(stepClock(t, 7001).wrap);
  t.showMs = 7100;
  EXPECT_FALSE(stepClock(t, 7120).wrap);
  t.showMs = 6990;
  // An out point before the in point is no loop.
  Transport backwards = t;
  backwards.loop.outMs = 4000;
  EXPECT_FALSE(stepClock(backwards, 7004).wrap);
  // C clears the span.
  EXPECT_FALSE(loopActive(decideKey(t, facts, 'c', false).loop));

  // A jump to the exit screen stops on its last frame; the user's Escape lets the studio end.
  Transport exit = at(301440, false, QuitState{true, 298454, false});
  // The end is 298454 + 3000 = 301454. Once byEscape is set, the hold is off and the requested
  // 301470 comes back unchanged.
  const ClockStep end = stepClock(exit, 301470);
  EXPECT_TRUE(end.holdAtEnd);
  EXPECT_EQ(end.ms, 301454);
  exit.quit.byEscape = true;
  EXPECT_FALSE(stepClock(exit, 301470).holdAtEnd);
  EXPECT_EQ(stepClock(exit, 301470).ms, 301470);
}
