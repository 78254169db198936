/*
 * Provides an audio device with no output whose play position is the wall-clock time since its
 * start, turned into a byte count.
 */
#include "tools/studio/silent_device.h"

#include <atomic>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
// Nanoseconds since the clock's epoch at start, 0 while nothing plays; read by the mixing thread.
std::atomic<int64_t> startedAtNs{0};

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

bool silentOpen() { return true; }
void silentStart(const void*, uint32_t, const RingRefill&) { startedAtNs.store(nowNs(), std::memory_order_release); }

uint32_t silentPositionBytes() {
  int64_t start = startedAtNs.load(std::memory_order_acquire);
  if (start == 0) return 0;
  // Elapsed nanoseconds are divided down to microseconds for soundBytesIn, so half a second after
  // the start it gets 500000.
  return static_cast<uint32_t>(soundBytesIn(static_cast<uint64_t>((nowNs() - start) / 1000)));
}

void silentReset() { startedAtNs.store(0, std::memory_order_release); }
void silentClose() {}
}  // namespace

const AudioDevice silentClockDevice = {silentOpen, silentStart, silentPositionBytes, silentReset, silentClose};
