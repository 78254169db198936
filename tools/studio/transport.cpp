/*
 * Implements the transport's pure decisions: show time to song frames and replay-grid times, a
 * key-down plus the current Transport and SongFacts into a KeyDecision, and one step of a running
 * clock. Each ordinary seek in decideKey goes through quitAfterSeek and then clampSeekMs, so a
 * quit survives only seeks at or after its request, and the target never passes the quit's end.
 * stepClock tests the loop before the quit, so a loop still wraps when a quit is due. Nothing here
 * keeps state; the caller applies the returned decision or step to its own Transport.
 */
#include "tools/studio/transport.h"

#include <algorithm>

#include "platform/key_events.h"
#include "player/offline_output.h"
#include "scenes/demo_state.h"
#include "tools/capture/frame_grid.h"

// Only key '6' is an exit-screen moment; its ms is an offset after the first pass ends, not a show
// time.
const NamedMoment namedMoments[namedMomentCount] = {
    {'1', "boot screen typing", 7200, false},
    {'2', "strips", musicStartMs, false},
    {'3', "the wall's turn", 18820, false},
    {'4', "the title", 24700, false},
    {'5', "first greetings page", 36200, false},
    {'6', "exit screen", 1000, true},
};

int64_t songFrameAt(int32_t ms) {
  // The negative branch rounds the frame count up, then negates it. At 44,100 frames a second, 1
  // ms before the start gives -ceil(44.1) = -45.
  const int64_t sinceStart = static_cast<int64_t>(ms) - musicStartMs;
  if (sinceStart >= 0) return songFrameAtMs(static_cast<int32_t>(sinceStart));
  // Before the song the frames count back at the same rate, floored as the player floors, so every
  // millisecond maps to the frame heard in it.
  return -((-sinceStart * mixRate + 999) / 1000);
}

namespace {
int32_t gridMs(int64_t n) { return gridFrameMs(n, replayFrameRate); }
int64_t gridIndexAtOrAfter(int32_t ms) { return firstGridFrameAtOrAfter(ms, replayFrameRate); }
}  // namespace

// gridIndexAtOrAfter can return ms itself when ms lies on the grid, so the index is bumped to keep
// the step strictly forward.
int32_t nextGridMs(int32_t ms) {
  int64_t n = gridIndexAtOrAfter(ms);
  if (gridMs(n) <= ms) ++n;
  return gridMs(n);
}

// The frame before the first one at or after ms lies strictly before ms. Times at or below 0 stay
// at 0.
int32_t previousGridMs(int32_t ms) {
  if (ms <= 0) return 0;
  return gridMs(gridIndexAtOrAfter(ms) - 1);
}

// ms = speed * 2500 / bpm, rounded to nearest by adding bpm / 2. For example, speed 6 and bpm 125
// give 15062 / 125 = 120 ms. Non-positive input gives 0, which decideKey raises to 1 ms.
int32_t songRowMs(int32_t speed, int32_t bpm) {
  if (speed <= 0 || bpm <= 0) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(speed) * 2500 + bpm / 2) / bpm);
}

bool loopActive(const LoopSpan& loop) { return loop.hasIn && loop.hasOut && loop.inMs < loop.outMs; }

// With a request at 30000, a seek to 31000 keeps the quit, while a seek to 29000 clears all of it,
// byEscape included.
QuitState quitAfterSeek(const QuitState& q, int32_t ms) {
  if (q.requested && ms >= q.requestMs) return q;
  return QuitState{false, 0, false};
}

// The sum is taken in 64 bits so requestMs + exitScreenMs cannot overflow before the min.
int32_t clampSeekMs(const QuitState& q, int32_t ms) {
  int32_t limit = maxShowMs;
  if (q.requested) limit = std::min<int64_t>(limit, static_cast<int64_t>(q.requestMs) + exitScreenMs);
  return std::clamp(ms, 0, limit);
}

KeyDecision decideKey(const Transport& t, const SongFacts& song, int key, bool shift) {
  // Starts from the current state, so an unmatched key yields none with nothing changed.
  KeyDecision d{StudioAction::none, t.showMs, t.quit, t.loop};
  auto seekTo = [&](int64_t ms) {
    d.action = StudioAction::seek;
    // The target is clamped in 64 bits first, so a step past either end cannot wrap int32.
    const int32_t wanted = static_cast<int32_t>(std::clamp<int64_t>(ms, 0, maxShowMs));
    d.quit = quitAfterSeek(t.quit, wanted);
    d.targetMs = clampSeekMs(d.quit, wanted);
  };
  switch (key) {
    case ' ':
      d.action = StudioAction::togglePause;
      break;
    case platformKeyLeft:
    case platformKeyRight: {
      const int direction = key == platformKeyRight ? 1 : -1;
      // Shift steps one song row (at least 1 ms), a paused show steps one grid frame, and a
      // running show jumps one second.
      if (shift) {
        seekTo(static_cast<int64_t>(t.showMs) + direction * std::max(song.rowMs, 1));
      } else if (t.paused) {
        seekTo(direction > 0 ? nextGridMs(t.showMs) : previousGridMs(t.showMs));
      } else {
        seekTo(static_cast<int64_t>(t.showMs) + direction * 1000);
      }
      break;
    }
    case platformKeyHome:
      seekTo(0);
      break;
    case 'i':
    case 'o':
      d.action = StudioAction::setLoop;
      // Each key sets one point and leaves the other as it was; loopActive decides later whether
      // the two form a span.
      if (key == 'i') {
        d.loop.hasIn = true;
        d.loop.inMs = t.showMs;
      } else {
        d.loop.hasOut = true;
        d.loop.outMs = t.showMs;
      }
      break;
    case 'c':
    case platformKeyBackspace:
      d.action = StudioAction::setLoop;
      d.loop = LoopSpan{false, false, 0, 0};
      break;
    case 's':
      d.action = StudioAction::screenshot;
      break;
    case platformKeyTab:
      d.action = StudioAction::toggleOverlay;
      break;
    default:
      // The keys in namedMoments are distinct, so at most one entry matches. The exit moment sets
      // a fresh non-Escape quit at the first pass's end. The others drop any quit and seek exactly
      // m.ms, replacing the quit and target that seekTo produced.
      for (const NamedMoment& m : namedMoments) {
        if (key != m.key) continue;
        if (m.exitScreen) {
          d.action = StudioAction::seek;
          d.quit = QuitState{true, song.firstPassEndMs, false};
          d.targetMs = clampSeekMs(d.quit, song.firstPassEndMs + m.ms);
        } else {
          seekTo(m.ms);
          d.quit = QuitState{false, 0, false};
          d.targetMs = m.ms;
        }
      }
      break;
  }
  return d;
}

ClockStep stepClock(const Transport& t, int32_t nextMs) {
  // From the out point itself too: play pressed where O was set goes round the span.
  if (loopActive(t.loop) && t.showMs <= t.loop.outMs && nextMs >= t.loop.outMs) return {t.loop.inMs, true, false};
  // Only a quit not made by Escape is stopped here, at its request plus exitScreenMs.
  if (t.quit.requested && !t.quit.byEscape) {
    const int64_t end = static_cast<int64_t>(t.quit.requestMs) + exitScreenMs;
    if (nextMs >= end) return {static_cast<int32_t>(end), false, true};
  }
  // Without a wrap or a hold, the clock is capped at maxShowMs.
  return {std::min(nextMs, maxShowMs), false, false};
}
