/*
 * Supplies sine, cosine, exponential, logarithm, power and tanh computed only by range reduction,
 * Taylor or atanh series, and exact library steps such as floor, frexp and ldexp. It also provides
 * the equal-tempered note frequency and a xorshift32 noise source. The trigonometric and
 * exponential functions each reduce their argument to a small interval before summing a fixed
 * number of terms; dpow, dpow2, dcos and dtanh build on them.
 */
#include "tools/songc/dsp_math.h"

#include <cmath>

namespace {
// Taylor series on |r| <= pi/4, where 13 terms leave an error far below one 16-bit step.
double sinKernel(double r) {
  double r2 = r * r;
  double term = r;
  double sum = r;
  for (int k = 1; k < 12; ++k) {
    term = -term * r2 / double((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double cosKernel(double r) {
  double r2 = r * r;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k < 12; ++k) {
    term = -term * r2 / double((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}
}  // namespace

double dsin(double x) {
  double quarter = kPi / 2.0;
  // q is the nearest multiple of pi/2, so r lies in [-pi/4, pi/4]. Masking q with 3 gives the
  // quadrant for negative q too: x just above -pi/2 has q = -1, giving quadrant 3, -cos(r).
  double q = std::floor(x / quarter + 0.5);
  double r = x - q * quarter;
  long long quadrant = static_cast<long long>(q) & 3;
  switch (quadrant) {
    case 0: return sinKernel(r);
    case 1: return cosKernel(r);
    case 2: return -sinKernel(r);
    default: return -cosKernel(r);
  }
}

double dcos(double x) { return dsin(x + kPi / 2.0); }

double dexp(double x) {
  if (x < -700.0) return 0.0;
  if (x > 700.0) x = 700.0;
  const double ln2 = 0.69314718055994530942;
  // Splits x into k ln 2 + r with |r| at most ln2/2. The series handles r, and ldexp scales by 2^k
  // exactly.
  double k = std::floor(x / ln2 + 0.5);
  double r = x - k * ln2;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n < 20; ++n) {
    term = term * r / double(n);
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double dpow2(double x) { return dexp(x * 0.69314718055994530942); }

double dtanh(double x) {
  // tanh(20) already rounds to 1 in double precision.
  if (x > 20.0) return 1.0;
  if (x < -20.0) return -1.0;
  double e = dexp(2.0 * x);
  return (e - 1.0) / (e + 1.0);
}

// Note 58 gives 440 Hz, and every 12 notes double it: note 70 gives 880.
double noteHz(int note) { return 440.0 * dpow2(double(note - 58) / 12.0); }

Rng makeRng(uint32_t seed) { return Rng{seed == 0 ? 0x9E3779B9u : seed}; }

uint32_t nextRaw(Rng& rng) {
  uint32_t x = rng.state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng.state = x;
  return x;
}

double nextNoise(Rng& rng) { return double(nextRaw(rng)) / 2147483648.0 - 1.0; }

double dlog(double x) {
  int exponent = 0;
  double m = std::frexp(x, &exponent);  // x = m * 2^exponent, m in [0.5, 1)
  // Brings m into [0.707, 1.414) so the series argument stays small. For x = 8, frexp gives 0.5
  // and 4, then 1 and 3, so s is 0 and the result is 3 ln 2.
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    exponent -= 1;
  }
  // ln(m) = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.18.
  double s = (m - 1.0) / (m + 1.0);
  double s2 = s * s;
  double term = s;
  double sum = s;
  for (int k = 3; k < 40; k += 2) {
    term *= s2;
    sum += term / double(k);
  }
  return 2.0 * sum + double(exponent) * 0.69314718055994530942;
}

double dpow(double x, double y) { return dexp(y * dlog(x)); }
