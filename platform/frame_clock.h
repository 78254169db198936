#pragma once
// The demo's millisecond clock over the platform's high-resolution counter.
#include <cstdint>

struct FrameClock {
  int64_t frequency;  // counter ticks per second
  int64_t origin;     // counter value at demo time 0
  int64_t now;        // latest sample
};
extern FrameClock frameClock;

// Reads the counter frequency; runs from a static initialiser before the entry function.
void initFrameClock();
// Demo time 0 is now; the last step of graphics start-up.
void startFrameClock();
// Takes a new counter sample into `now`.
void sampleFrameClock();
// Whole milliseconds from origin to now, truncated toward zero, never rounded up.
int32_t frameClockMs();
// The arithmetic of frameClockMs on explicit values, for tests.
int32_t frameClockMsFrom(int64_t origin, int64_t now, int64_t frequency);
