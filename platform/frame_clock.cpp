#include "platform/frame_clock.h"

#include "platform/platform.h"

FrameClock frameClock = {0, 0, 0};

namespace {
// The frequency must be known before the first frame of the entry function.
struct FrameClockInitialiser {
  FrameClockInitialiser() { initFrameClock(); }
} frameClockInitialiser;
}  // namespace

void initFrameClock() { frameClock.frequency = platformCounterFrequency(); }
void startFrameClock() { frameClock.origin = platformCounter(); }
void sampleFrameClock() { frameClock.now = platformCounter(); }

int32_t frameClockMsFrom(int64_t origin, int64_t now, int64_t frequency) {
  int64_t ticks = now - origin;
  // Wrapping multiply: only the low 64 bits are kept, as the counter arithmetic always did.
  int64_t scaled = static_cast<int64_t>(static_cast<uint64_t>(ticks) * 1000u);
  double ms = static_cast<double>(scaled) / static_cast<double>(frequency);
  return static_cast<int32_t>(ms);
}

int32_t frameClockMs() { return frameClockMsFrom(frameClock.origin, frameClock.now, frameClock.frequency); }
