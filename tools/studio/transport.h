#pragma once
// The studio's transport: which show time is on screen, whether it runs, the loop span and the
// quit, and what each key asks of them. Pure arithmetic and decisions, no GL and no player.
#include <cstdint>

// Show times stay within maxShowMs; a quit ends the show exitScreenMs after its request.
#include "scenes/compose_frame.h"

// Stereo frames of the song played before show time ms: the song starts at musicStartMs and
// plays 44,100 frames a second. Negative before the start.
int64_t songFrameAt(int32_t ms);

// The grid time after / before ms: the frames of the replayed loop at replayFrameRate, so one
// frame step while paused is one step on demo-capture's grid and the frame shown is one it renders.
int32_t nextGridMs(int32_t ms);
int32_t previousGridMs(int32_t ms);

// Milliseconds of one song row at a speed (ticks per row) and tempo (BPM): a tick lasts 2.5 / BPM s.
int32_t songRowMs(int32_t speed, int32_t bpm);

struct LoopSpan {
  bool hasIn, hasOut;
  int32_t inMs, outMs;
};
// True when the span is complete and repeats: an in point before the out point.
bool loopActive(const LoopSpan& loop);

// The quit as the frame composer sees it, and who asked for it.
struct QuitState {
  bool requested;
  int32_t requestMs;
  bool byEscape;  // the user's Escape: the studio ends with the exit screen, as the program does
};

struct Transport {
  int32_t showMs;  // time of the frame on screen
  bool paused;
  LoopSpan loop;
  QuitState quit;
};

// A moment of the show a number key jumps to.
struct NamedMoment {
  char key;
  const char* name;
  int32_t ms;     // for the exit screen: the time after the quit request
  bool exitScreen;  // the quit is requested at the end of the song's first pass
};
constexpr int namedMomentCount = 6;
extern const NamedMoment namedMoments[namedMomentCount];

enum class StudioAction {
  none,
  seek,         // to targetMs with the quit of `quit`
  togglePause,
  setLoop,      // the loop span becomes `loop`
  screenshot,
  toggleOverlay,
};

struct KeyDecision {
  StudioAction action;
  int32_t targetMs;
  QuitState quit;
  LoopSpan loop;
};

// What the song says of the time around the frame on screen, for row steps and the exit moment.
struct SongFacts {
  int32_t rowMs;          // length of the row being heard
  int32_t firstPassEndMs; // show time at which one pass through the order table ends
};

// The action of a key-down. Escape is not a key here: it is the window's quit request.
KeyDecision decideKey(const Transport& t, const SongFacts& song, int key, bool shift);

// The quit that holds after a seek to ms from a state with quit q: kept while ms is at or after
// the request, dropped before it (the show is then not yet quitting).
QuitState quitAfterSeek(const QuitState& q, int32_t ms);
// The time a seek to ms really shows: within 0..maxShowMs and, with a quit, at most its end.
int32_t clampSeekMs(const QuitState& q, int32_t ms);

// Where a running show goes next when the clock says nextMs: the loop's in point once the clock
// reaches the out point (wrap true), otherwise nextMs.
struct ClockStep {
  int32_t ms;
  bool wrap;
  bool holdAtEnd;  // a quit not asked by Escape has run its three seconds: stop on its last frame
};
ClockStep stepClock(const Transport& t, int32_t nextMs);
