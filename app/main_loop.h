#pragma once
// The portable main loop: events, music start and release, kick detection, frame and swap.
#include <cstdint>

struct Module;

// Show time at which the main loop starts the song.
constexpr int32_t musicStartMs = 13700;

struct MainLoopState {
  Module* song;          // null once freed, or when the song could not be loaded
  int prevRow;           // row seen by the previous iteration
  int prevInstrument;    // channel-0 instrument seen by the previous iteration
  int lastInstrument;    // latest instrument the player reported; reused after the release
  bool musicStarted;
  bool playerReleased;
};

// The state before the first iteration: 199 is no valid instrument, so the first real value differs.
MainLoopState initialMainLoopState(Module* song);

// A new channel-0 instrument on a new row is a kick: it stamps the last frame's time and steps the neon colour.
void applyKickRule(MainLoopState& loop, int row, int instrument);

// Steps 2 to 7 of one iteration: polls the player, applies the kick rule, starts the music once at
// 13,700 ms and releases the player once after a quit request.
void updateMusicAndKicks(MainLoopState& loop);

// The whole program after the platform's entry point: question, window, graphics, song, loop,
// teardown. Returns the process exit code.
int runDemo();
