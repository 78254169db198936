#pragma once
// Arithmetic the synthesizer builds every sample from. Only +, -, *, / and sqrt, whose IEEE results
// are exact to the bit everywhere, so the song file comes out identical on every machine and C library.
#include <cstdint>

constexpr double kPi = 3.14159265358979323846;

// Sine of x radians, any x; error below 1e-15 near the principal range.
double dsin(double x);
// Cosine of x radians.
double dcos(double x);
// e raised to x; 0 for x below -700.
double dexp(double x);
// 2 raised to x.
double dpow2(double x);
// Hyperbolic tangent, used as a soft clipper.
double dtanh(double x);
// Frequency of an equal-tempered note, 1-based as in the module file (49 = C-4 = 261.63 Hz, A-4 = 440 Hz).
double noteHz(int note);

// A small deterministic generator (xorshift32); never seeded with 0.
struct Rng {
  uint32_t state;
};
Rng makeRng(uint32_t seed);
// Next raw 32-bit value.
uint32_t nextRaw(Rng& rng);
// Uniform value in [-1, 1).
double nextNoise(Rng& rng);
// Natural logarithm of x > 0.
double dlog(double x);
// x raised to y, for x > 0.
double dpow(double x, double y);
