/*
 * Prints progress on standard error, throttled by the time since the last print: every quarter
 * second on a terminal, every five seconds otherwise. On a terminal a carriage return and
 * erase-to-end-of-line rewrite one line; elsewhere each print ends with a newline. Call start
 * first, then update each frame, then finish once.
 */
#include "tools/capture/progress_line.h"

#include <cstdio>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void show(ProgressLine& line, int64_t done, Clock::time_point now) {
  const double elapsed = secondsBetween(line.start, now);
  const double rate = elapsed > 0.0 ? static_cast<double>(done) / elapsed : 0.0;
  // Rounded to the nearest second; 600 frames in 10 s of 3,600 gives 60 frames/s and 3,000 / 60 =
  // 50 s, shown as 0:50. It is 0 while no rate is known.
  const long left = rate > 0.0 ? static_cast<long>(static_cast<double>(line.total - done) / rate + 0.5) : 0;
  std::fprintf(stderr, "%s%s: frame %lld of %lld, %.1f frames/s, %ld:%02ld left%s",
               line.terminal ? "\r" : "", line.program, static_cast<long long>(done),
               static_cast<long long>(line.total), rate, left / 60, left % 60, line.terminal ? "\033[K" : "\n");
  line.lastShown = now;
  line.shown = true;
}

}  // namespace

void startProgressLine(ProgressLine& line, int64_t total, const char* program) {
  line.program = program;
  line.total = total;
  line.start = line.lastShown = Clock::now();
  line.terminal = isatty(STDERR_FILENO) == 1;
  line.shown = false;
}

void updateProgressLine(ProgressLine& line, int64_t done) {
  const Clock::time_point now = Clock::now();
  if (secondsBetween(line.lastShown, now) >= (line.terminal ? 0.25 : 5.0)) show(line, done, now);
}

void finishProgressLine(ProgressLine& line, int64_t done) {
  show(line, done, Clock::now());
  // show left the cursor on the rewritten line; this ends it.
  if (line.terminal) std::fputc('\n', stderr);
}
