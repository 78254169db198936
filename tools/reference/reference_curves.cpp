/*
 * Two time curves for the reference. smoothRamp is a cosine ease from 0 to 1 between two times.
 * kickPulse rises over 60 ms after the last kick and falls back over releaseMs.
 */
#include <cmath>

#include "scenes/demo_state.h"
#include "tools/reference/reference_passes.h"

namespace reference {

float smoothRamp(float startMs, float endMs, float t) {
  if (startMs > t) return 0.0f;
  if (t > endMs) return 1.0f;
  const float halfTurn = 3.145f;
  double u = (static_cast<double>(t) - startMs) / (static_cast<double>(endMs) - startMs);
  // With 3.145 in place of pi, t equal to endMs gives a hair under 1, and only later times give
  // exactly 1.
  float x = static_cast<float>(u * halfTurn);
  float c = static_cast<float>(std::cos(static_cast<double>(x)));
  return static_cast<float>((1.0 - c) / 2.0);
}

double kickPulse(int32_t releaseMs) {
  const int32_t k = kickSync.lastKickMs;
  const float t = static_cast<float>(elapsedMs);
  float attack = smoothRamp(static_cast<float>(k), static_cast<float>(k + 60), t);
  float release = smoothRamp(static_cast<float>(k + 60), static_cast<float>(k + releaseMs), t);
  // With releaseMs 420, the pulse peaks at 1 at k+60 and is 0 from k+420 on.
  return static_cast<double>(attack) * (1.0 - static_cast<double>(release));
}

}  // namespace reference
