#pragma once
// The single easing curve of the show and the kick envelope built from it.
#include <cstdint>

// Cosine ease from 0 at startMs to 1 at endMs, in single precision; 3.145 stands where pi would,
// so the curve reaches 1 just before endMs and reads 0.99999714 at endMs itself.
float smoothRamp(float startMs, float endMs, float t);
// 60 ms attack after the latest kick, release until lastKickMs + releaseMs; 0..1.
double kickPulse(int32_t releaseMs);
