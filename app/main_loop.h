#pragma once
// The portable main loop: events, music start and release, kick detection, frame and swap.
#include <cstdint>

#include "scenes/demo_state.h"

struct Module;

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

// The module player as the loop uses it: the position being heard, the start and the release.
// The module player's own functions, unless a test puts others in their place.
struct LoopPlayer {
  int (*moduleRow)(Module* song);
  int (*channel0Instrument)(Module* song);
  bool (*play)(Module* song);
  bool (*release)(Module* song);
};
extern LoopPlayer loopPlayer;

// A new channel-0 instrument on a new row is a kick: it stamps the last frame's time and steps the neon colour.
void applyKickRule(MainLoopState& loop, int row, int instrument);

// Steps 2 to 7 of one iteration: polls the player, applies the kick rule, starts the music once at
// 13,700 ms and releases the player once after a quit request.
void updateMusicAndKicks(MainLoopState& loop);

// The program in three stages, so that whoever owns the frame pace can drive the loop: the native
// entry functions run them in runDemo's loop; a host that calls back once a frame calls stepDemo.
//
// Start-up: the question, the window, graphics, the window shown and the song loaded. False when
// the program must end at once, with its exit code in *exitCode.
bool startDemo(MainLoopState& loop, int* exitCode);
// One iteration: at most one window event, the player's position and the kick rule, the music's
// start and the player's release, then a frame composed and presented. False once the quit message
// has been taken, with its code in *exitCode; the loop then ends.
bool stepDemo(MainLoopState& loop, int* exitCode);
// After the last iteration: the player if the loop still holds it, the context, the window and
// the display mode.
void finishDemo(MainLoopState& loop);

// The whole program after the platform's entry point. Returns the process exit code.
int runDemo();
