#pragma once
// Draws one complete frame into the back buffer from a fresh clock reading; the caller swaps.
// Posts the quit message instead once the exit screen has had its exitScreenMs.
#include <cstdint>

// How long the exit screen shows after the quit request before the program ends.
constexpr int32_t exitScreenMs = 3000;
// Show times stay below 2^24 ms, where the show's float arithmetic is exact.
constexpr int32_t maxShowMs = 16777215;

void composeFrame();

// The frame of composeFrame for a given time instead of a clock sample: stores ms in elapsedMs and
// draws what the window shows, leaving out the passes none of whose pixels can reach it. False,
// drawing nothing, when the quit time has run out: the program would have ended, which is the
// caller's to act on (composeFrame posts the quit message), so a frame stays a function of time.
bool composeShownFrameAt(int32_t ms);
// For tools that time or count each pass of that frame: `before` and `after` are called around
// every pass, drawn or left out, with its index in framePasses.
struct PassObserver {
  void (*before)(int pass, void* context);
  void (*after)(int pass, void* context);
  void* context;
};
bool composeShownFrameAt(int32_t ms, const PassObserver& observer);
// The same frame with all five passes drawn, the unseen ones too, so that every offscreen target
// holds its picture for this time: more work, for tools and tests that inspect the targets. The
// window gets the same picture as from composeShownFrameAt.
bool composeAllPassesAt(int32_t ms);

// The five passes of a frame in drawing order, each binding and clearing its own target; for tools
// that time or inspect one pass while drawing exactly what the frame draws. `run` draws the whole
// pass; `runShown` draws what of it the window can show, with the same state left and the same
// window picture in the end; `canShow` tells whether any pixel of the pass can reach the window at
// elapsedMs; `leaveStateOnly` stands in for it in a frame where none can: it draws nothing and
// leaves the state `run` would (GL state and the text cursor). Passes that always show have none.
struct FramePass {
  const char* name;
  void (*run)();
  void (*runShown)();
  bool (*canShow)();
  void (*leaveStateOnly)();
};
constexpr int framePassCount = 5;
extern const FramePass framePasses[framePassCount];

// True when the frame at `elapsedMs` must not be drawn because the quit time has run out: more
// than exitScreenMs after the request.
bool quitTimeRunOut(bool quitRequested, int quitRequestMs, int elapsedMs);
