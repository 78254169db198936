#include "player/mixer.h"

#include <cmath>

#include "player/module_player.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DEMO_MIXER_AVX2 1
#endif

namespace {

// Rates at or above 256 x mixRate would overflow the 24.24 step of the boundary computation.
constexpr int32_t maxFrequency = 256 * mixRate - 1;
// With the boundary out of reach a pass is capped so that even the largest step cannot cross it.
constexpr int32_t maxFarPassFrames = 65536;
constexpr double fractionScale = 1.0 / 2147483648.0;  // 2^-31

// Every width gives the same bits, so only this record tells which loops really mixed: the widest
// (in bits) since the width was last chosen.
int widestLoopRun = 0;
inline void noteLoopWidth(int bits) {
  if (bits > widestLoopRun) widestLoopRun = bits;
}

Voice* partnerOf(Voice* v) { return v->index < 32 ? v + 32 : v - 32; }

// The interpolated value scaled by 2^31: exact as an integer, and exact again once converted to
// double, so every caller gets the same bits as the double-precision formula.
inline int64_t interpolated(const int16_t* s, uint64_t pos) {
  int32_t i = static_cast<int32_t>(pos >> 32);
  int64_t s0 = s[i];
  int64_t diff = s[i + 1] - s0;
  return (s0 << 31) + static_cast<int64_t>(static_cast<uint32_t>(pos) >> 1) * diff;
}

// Moves a 32.32 position by one frame: bit 0 of the fraction is dropped before each step.
template <bool forward>
inline uint64_t advance(uint64_t pos, uint64_t step) {
  return forward ? (pos & ~uint64_t{1}) + step : (pos & ~uint64_t{1}) - step;
}

// Mixes count frames with constant gains; the gains arrive pre-scaled by 2^-31 (an exact power of
// two, so the rounded products are those of the unscaled formula). Returns the new position.
template <bool forward>
uint64_t mixConstant(const int16_t* s, uint64_t pos, uint64_t step, int32_t count, double gainLeft,
                     double gainRight, float* dst) {
  // Without bit 0 the positions form an arithmetic series, so the loop needs no masking: the frame
  // reads only bits 1..63, and the stored position adds the step's bit 0 back at the end.
  uint64_t even = pos & ~uint64_t{1};
  uint64_t delta = forward ? (step & ~uint64_t{1}) : (step + (step & 1));
  if (count <= 0) return pos;
  noteLoopWidth(128);
#if defined(__SSE2__)
  const __m128d gains = _mm_set_pd(gainRight, gainLeft);
  int32_t k = 0;
  for (; k + 2 <= count; k += 2) {
    double va = static_cast<double>(interpolated(s, even));
    uint64_t next = forward ? even + delta : even - delta;
    double vb = static_cast<double>(interpolated(s, next));
    even = forward ? next + delta : next - delta;
    __m128 d = _mm_loadu_ps(dst + 2 * k);
    __m128d a = _mm_add_pd(_mm_cvtps_pd(d), _mm_mul_pd(_mm_set1_pd(va), gains));
    __m128d b = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(d, d)), _mm_mul_pd(_mm_set1_pd(vb), gains));
    _mm_storeu_ps(dst + 2 * k, _mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b)));
  }
  if (k < count) {
    double v = static_cast<double>(interpolated(s, even));
    dst[2 * k] = static_cast<float>(dst[2 * k] + v * gainLeft);
    dst[2 * k + 1] = static_cast<float>(dst[2 * k + 1] + v * gainRight);
    even = forward ? even + delta : even - delta;
  }
#else
  for (int32_t k = 0; k < count; ++k) {
    double v = static_cast<double>(interpolated(s, even));
    dst[2 * k] = static_cast<float>(dst[2 * k] + v * gainLeft);
    dst[2 * k + 1] = static_cast<float>(dst[2 * k + 1] + v * gainRight);
    even = forward ? even + delta : even - delta;
  }
#endif
  // The last frame's even position, stepped with the full step.
  uint64_t last = forward ? even - delta : even + delta;
  return advance<forward>(last, step);
}

// A note on ramp gains. A ramp adds its step to the gain once per frame in double precision; those
// sums are exact, so frame k's gain equals start + k x step and the vector loops compute it so,
// without a chain of additions. The start is rampedLeft / 256 / 255 and the step dl / 255 / 128,
// each rounded to single precision: 0, or at least 1/65280 > 2^-16 with 24 significant bits, so
// both are whole multiples of 2^-39. The gains stay between 0 and 127/255 (volumes are at most 127)
// and k x step over a ramp's 128 frames below 1/2, so every sum is a multiple of 2^-39 below 2,
// which a double (53 bits) holds exactly. Scaling by 2^-31 keeps all of this exact.

#if defined(DEMO_MIXER_AVX2)
// A zero the compiler cannot see through. A gather merges into its destination register, so without
// a fresh zero in it each gather waits for whatever last wrote that register (in the loops below,
// the previous group's result), and the groups run one after another instead of overlapping.
__attribute__((target("avx2"))) inline __m128i freshZero128() {
  __m128i zero;
  asm volatile("vpxor %x0, %x0, %x0" : "=x"(zero));
  return zero;
}

__attribute__((target("avx512f"))) inline __m512i freshZero512() {
  __m512i zero;
  asm volatile("vpxor %x0, %x0, %x0" : "=x"(zero));  // clears the whole register
  return zero;
}

// mixConstant four frames at a time for processors with AVX2: the same operations on the same
// values, so the same bits; chosen at run time. With ramp set, frame k uses the gains plus k times
// the ramp steps (all pre-scaled like the constant gains; see the note on ramp gains).
template <bool forward, bool ramp>
__attribute__((target("avx2"))) uint64_t mixAvx2(const int16_t* s, uint64_t pos, uint64_t step, int32_t count,
                                                 double gainLeft, double gainRight, double stepLeft,
                                                 double stepRight, float* dst) {
  uint64_t even = pos & ~uint64_t{1};
  uint64_t delta = forward ? (step & ~uint64_t{1}) : (step + (step & 1));
  if (count <= 0) return pos;
  noteLoopWidth(256);
  auto lane = [&](uint64_t k) { return static_cast<long long>(forward ? even + k * delta : even - k * delta); };
  __m256i lanes = _mm256_set_epi64x(lane(3), lane(2), lane(1), lane(0));
  const __m256i stride = _mm256_set1_epi64x(static_cast<long long>(4 * delta));
  const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);  // fractions low, integer parts high
  __m256d g01 = _mm256_setr_pd(gainLeft, gainRight, gainLeft + stepLeft, gainRight + stepRight);
  __m256d g23 = _mm256_setr_pd(gainLeft + 2 * stepLeft, gainRight + 2 * stepRight, gainLeft + 3 * stepLeft,
                               gainRight + 3 * stepRight);
  const __m256d steps4 = _mm256_setr_pd(4 * stepLeft, 4 * stepRight, 4 * stepLeft, 4 * stepRight);
  const __m256d scale = _mm256_set1_pd(2147483648.0);  // 2^31
  const __m128i fractionMask = _mm_set1_epi32(0x7FFFFFFF);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    __m256i parts = _mm256_permutevar8x32_epi32(lanes, split);
    __m128i fraction = _mm_and_si128(_mm_srli_epi32(_mm256_castsi256_si128(parts), 1), fractionMask);
    __m128i index = _mm256_extracti128_si256(parts, 1);
    __m128i pairs = _mm_mask_i32gather_epi32(freshZero128(), reinterpret_cast<const int*>(s), index,
                                             _mm_set1_epi32(-1), 2);  // s[i] and s[i + 1]
    __m128i s0 = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
    __m128i diff = _mm_sub_epi32(_mm_srai_epi32(pairs, 16), s0);
    __m256d v = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(s0), scale),
                              _mm256_mul_pd(_mm256_cvtepi32_pd(fraction), _mm256_cvtepi32_pd(diff)));
    __m256d v01 = _mm256_permute4x64_pd(v, 0x50);
    __m256d v23 = _mm256_permute4x64_pd(v, 0xFA);
    float* d = dst + 2 * k;
    __m128 r01 = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(d)), _mm256_mul_pd(v01, g01)));
    __m128 r23 = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(d + 4)), _mm256_mul_pd(v23, g23)));
    _mm_storeu_ps(d, r01);
    _mm_storeu_ps(d + 4, r23);
    lanes = forward ? _mm256_add_epi64(lanes, stride) : _mm256_sub_epi64(lanes, stride);
    if (ramp) {
      g01 = _mm256_add_pd(g01, steps4);
      g23 = _mm256_add_pd(g23, steps4);
    }
  }
  even = static_cast<uint64_t>(lane(static_cast<uint64_t>(k)));
  for (; k < count; ++k) {
    double v = static_cast<double>(interpolated(s, even));
    double left = ramp ? gainLeft + k * stepLeft : gainLeft;
    double right = ramp ? gainRight + k * stepRight : gainRight;
    dst[2 * k] = static_cast<float>(dst[2 * k] + v * left);
    dst[2 * k + 1] = static_cast<float>(dst[2 * k + 1] + v * right);
    even = forward ? even + delta : even - delta;
  }
  uint64_t last = forward ? even - delta : even + delta;
  return advance<forward>(last, step);
}

// mixAvx2 eight frames at a time for processors with AVX-512 (F, DQ, VL, BW): the interpolated
// value is formed as the same exact integer as interpolated() and converted once; the last partial
// group runs under masks, so no frame beyond the pass is read or written.
// GCC 12's shift intrinsics start from a deliberately undefined vector and warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
template <bool forward, bool ramp>
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))) uint64_t mixAvx512(
    const int16_t* s, uint64_t pos, uint64_t step, int32_t count, double gainLeft, double gainRight,
    double stepLeft, double stepRight, float* dst) {
  uint64_t even = pos & ~uint64_t{1};
  uint64_t delta = forward ? (step & ~uint64_t{1}) : (step + (step & 1));
  if (count <= 0) return pos;
  noteLoopWidth(512);
  auto lane = [&](uint64_t k) { return static_cast<long long>(forward ? even + k * delta : even - k * delta); };
  // The positions are even, so they are carried halved: the integer part is then the top 33 bits
  // (signed: a loop from 0 may sit a hair below it) and the weight the low 31 bits, as it is.
  const long long halfDelta = static_cast<long long>(delta >> 1);
  const __m512i frameNumbers = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  const __m512i offsets = _mm512_mullo_epi64(frameNumbers, _mm512_set1_epi64(halfDelta));
  const __m512i first = _mm512_set1_epi64(lane(0) >> 1);
  __m512i halves = forward ? _mm512_add_epi64(first, offsets) : _mm512_sub_epi64(first, offsets);
  const __m512i stride = _mm512_set1_epi64(8 * halfDelta);  // eight frames, halved
  const __m512i fractionMask = _mm512_set1_epi64(0x7FFFFFFF);
  const __m512i differenceWeights = _mm512_set1_epi64(0x1FFFF);  // -1 x s[i] + 1 x s[i + 1]
  const __m512i firstHalf = _mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3);  // frames 0..3 as left, right pairs
  const __m512i secondHalf = _mm512_setr_epi64(4, 4, 5, 5, 6, 6, 7, 7);
  // Frame k's gains are the start plus k steps (exact: see the note on ramp gains).
  const __m512d pairGains = _mm512_castpd128_pd512(_mm_setr_pd(gainLeft, gainRight));
  const __m512d pairSteps = _mm512_castpd128_pd512(_mm_setr_pd(stepLeft, stepRight));
  const __m512d startGains = _mm512_broadcast_f64x2(_mm512_castpd512_pd128(pairGains));
  const __m512d steps = _mm512_broadcast_f64x2(_mm512_castpd512_pd128(pairSteps));
  const __m512d pairNumbers = _mm512_setr_pd(0, 0, 1, 1, 2, 2, 3, 3);
  __m512d gainsA = ramp ? _mm512_add_pd(startGains, _mm512_mul_pd(pairNumbers, steps)) : startGains;
  const __m512d steps4 = _mm512_mul_pd(_mm512_set1_pd(4.0), steps);
  __m512d gainsB = ramp ? _mm512_add_pd(gainsA, steps4) : gainsA;
  const __m512d steps8 = _mm512_add_pd(steps4, steps4);
  // Eight frames (or the first frames of the group, per mask); frames is the number to mix, 1..8.
  auto group = [&](int32_t k, int32_t frames) __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))) {
    __mmask8 frameMask = static_cast<__mmask8>((1u << frames) - 1);
    __m512i index = _mm512_srai_epi64(halves, 31);
    // s[i] to s[i + 3]: the guard value and the spare values around the data keep them all readable.
    __m512i words = _mm512_mask_i64gather_epi64(freshZero512(), frameMask, index, s, 2);
    __m512i difference = _mm512_madd_epi16(words, differenceWeights);  // low 32 bits: s[i + 1] - s[i]
    __m512i start = _mm512_srai_epi64(_mm512_slli_epi64(words, 48), 17);  // s[i] x 2^31
    __m512i fraction = _mm512_and_si512(halves, fractionMask);
    __m512d v = _mm512_cvtepi64_pd(_mm512_add_epi64(start, _mm512_mul_epi32(fraction, difference)));
    float* d = dst + 2 * k;
    int32_t framesA = frames < 4 ? frames : 4;
    int32_t framesB = frames - framesA;
    __mmask8 maskA = static_cast<__mmask8>((1u << (2 * framesA)) - 1);
    __mmask8 maskB = static_cast<__mmask8>((1u << (2 * framesB)) - 1);
    __m512d sumA = _mm512_add_pd(_mm512_cvtps_pd(_mm256_maskz_loadu_ps(maskA, d)),
                                 _mm512_mul_pd(_mm512_permutexvar_pd(firstHalf, v), gainsA));
    _mm256_mask_storeu_ps(d, maskA, _mm512_cvtpd_ps(sumA));
    if (framesB > 0) {
      __m512d sumB = _mm512_add_pd(_mm512_cvtps_pd(_mm256_maskz_loadu_ps(maskB, d + 8)),
                                   _mm512_mul_pd(_mm512_permutexvar_pd(secondHalf, v), gainsB));
      _mm256_mask_storeu_ps(d + 8, maskB, _mm512_cvtpd_ps(sumB));
    }
  };
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    group(k, 8);
    halves = forward ? _mm512_add_epi64(halves, stride) : _mm512_sub_epi64(halves, stride);
    if (ramp) {
      gainsA = _mm512_add_pd(gainsA, steps8);
      gainsB = _mm512_add_pd(gainsB, steps8);
    }
  }
  if (k < count) group(k, count - k);
  uint64_t last = static_cast<uint64_t>(lane(static_cast<uint64_t>(count - 1)));
  return advance<forward>(last, step);
}
#pragma GCC diagnostic pop

const bool haveAvx2 = __builtin_cpu_supports("avx2");
const bool haveAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
bool useAvx2 = haveAvx2;
bool useAvx512 = haveAvx512;
#endif

// Moves the position over count frames without mixing: a voice at volume 0 without a ramp adds
// only zeros, so only where it ends up matters.
template <bool forward>
uint64_t skipFrames(uint64_t pos, uint64_t step, int32_t count) {
  if (count <= 0) return pos;
  uint64_t even = pos & ~uint64_t{1};
  uint64_t delta = forward ? (step & ~uint64_t{1}) : (step + (step & 1));
  uint64_t frames = static_cast<uint64_t>(count - 1);
  uint64_t last = forward ? even + frames * delta : even - frames * delta;
  return advance<forward>(last, step);
}

// Mixes count frames while the gains move by the ramp steps; returns the new position and leaves
// the gains reached after the last frame in gainLeft and gainRight.
template <bool forward>
uint64_t mixRamp(const int16_t* s, uint64_t pos, uint64_t step, int32_t count, double& gainLeft,
                 double& gainRight, double stepLeft, double stepRight, float* dst) {
  if (count > 0) noteLoopWidth(128);
#if defined(__SSE2__)
  // Both gains ride in one register; every lane does what the scalar loop below does.
  __m128d gains = _mm_set_pd(gainRight, gainLeft);
  const __m128d steps = _mm_set_pd(stepRight, stepLeft);
  for (int32_t k = 0; k < count; ++k) {
    double v = static_cast<double>(interpolated(s, pos)) * fractionScale;
    __m128i* frame = reinterpret_cast<__m128i*>(dst + 2 * k);
    __m128 old = _mm_castsi128_ps(_mm_loadl_epi64(frame));
    __m128d sum = _mm_add_pd(_mm_cvtps_pd(old), _mm_mul_pd(_mm_set1_pd(v), gains));
    _mm_storel_epi64(frame, _mm_castps_si128(_mm_cvtpd_ps(sum)));
    gains = _mm_add_pd(gains, steps);
    pos = advance<forward>(pos, step);
  }
  gainLeft = _mm_cvtsd_f64(gains);
  gainRight = _mm_cvtsd_f64(_mm_unpackhi_pd(gains, gains));
#else
  for (int32_t k = 0; k < count; ++k) {
    double v = static_cast<double>(interpolated(s, pos)) * fractionScale;
    dst[2 * k] = static_cast<float>(dst[2 * k] + v * gainLeft);
    dst[2 * k + 1] = static_cast<float>(dst[2 * k + 1] + v * gainRight);
    gainLeft += stepLeft;
    gainRight += stepRight;
    pos = advance<forward>(pos, step);
  }
#endif
  return pos;
}

// Frames until the voice reaches the end of its run: -1 when the boundary is out of reach of the
// 24.24 arithmetic, count + 1 when it lies beyond this pass (found without dividing).
int64_t framesToBoundary(const Voice* v, int64_t x, int32_t count, uint64_t s24, double inverse) {
  const Sample* s = v->sample;
  int64_t distance;
  if (v->direction == 2) {
    distance = x - (static_cast<int64_t>(s->loopStart) << 32);
  } else {
    uint32_t loopEnd = s->loopStart + s->loopLength;
    int64_t boundary = static_cast<int32_t>(x >> 32) <= static_cast<int64_t>(loopEnd) ? loopEnd : s->length;
    distance = (boundary << 32) - x;
  }
  if (distance < 0 || (distance >> 32) >= (int64_t{1} << 24)) return -1;
  uint64_t d = static_cast<uint64_t>(distance) >> 8;
  if (d > static_cast<uint64_t>(count) * s24) return static_cast<int64_t>(count) + 1;
  // ceil(d / s24) without a 64-bit division: d < 2^48 is an exact double and the reciprocal is
  // within a rounding of 1 / s24, so the estimate is off by at most one; one correction each way
  // makes it exact.
  uint64_t q = static_cast<uint64_t>(static_cast<double>(d) * inverse);
  if (q * s24 < d) ++q;
  else if (q > 0 && (q - 1) * s24 >= d) --q;
  return static_cast<int64_t>(q);
}

// Reflects x at the loop ends until it lies inside the loop; returns the new direction. The sums
// run in unsigned arithmetic, whose wrap-around gives the exact result for any loop in range.
int32_t reflect(int64_t& x, int32_t direction, const Sample* s) {
  uint64_t start = static_cast<uint64_t>(s->loopStart) << 32;
  uint64_t end = static_cast<uint64_t>(s->loopStart + s->loopLength) << 32;
  uint64_t u = static_cast<uint64_t>(x);
  u = (direction == 1 ? 2 * end : 2 * start) - u - 1;
  direction = direction == 1 ? 2 : 1;
  for (;;) {
    int64_t integer = static_cast<int64_t>(u) >> 32;
    if (direction == 2 && integer < static_cast<int64_t>(s->loopStart)) {
      u = 2 * start - u - 1;
      direction = 1;
    } else if (direction == 1 && integer >= static_cast<int64_t>(s->loopStart + s->loopLength)) {
      u = 2 * end - u - 1;
      direction = 2;
    } else {
      x = static_cast<int64_t>(u);
      return direction;
    }
  }
}

// The step in the 24.24 form of the boundary computation (never 0: the frequency has a floor).
uint64_t boundaryStep(uint64_t step) {
  uint32_t stepInteger = static_cast<uint32_t>(step >> 32);
  uint32_t stepFraction = static_cast<uint32_t>(step);
  uint64_t s24 = static_cast<uint32_t>((stepInteger << 24) + (stepFraction >> 8));
  return s24 ? s24 : 1;
}

// Moves x, which has reached the end of its run, over the loop boundary; false when the sample has
// no loop and the voice has been released.
bool crossBoundary(Voice* v, int64_t& x) {
  const Sample* sample = v->sample;
  if (sample->loopMode == loopForward) {
    // Signed, unlike the data's unsigned fields: a position a hair below a loop starting at 0
    // must stay there, not wrap to the top of the 32-bit range.
    int64_t loopEnd = static_cast<int64_t>(sample->loopStart) + sample->loopLength;
    int64_t p = static_cast<int32_t>(x >> 32) - static_cast<int64_t>(sample->loopLength);
    if (p >= loopEnd) p = sample->loopStart + (p - sample->loopStart) % sample->loopLength;
    x = static_cast<int64_t>((static_cast<uint64_t>(p) << 32) | static_cast<uint32_t>(x));
    return true;
  }
  if (sample->loopMode == loopPingPong) {
    v->direction = reflect(x, v->direction, sample);
    return true;
  }
  v->sample = nullptr;
  v->position = 0;
  v->positionFraction = 0;
  return false;
}

// True when the next pass starts no ramp and continues none: its gains are the targets, and so are
// those of every later pass until a setter runs.
bool rampIdle(const Voice* v) {
  return v->rampRemaining == 0 && v->leftVolume == v->rampedLeft >> 8 && v->rightVolume == v->rampedRight >> 8;
}

// Moves a voice whose ramp is idle over frameCount frames without mixing: a voice that has faded
// out adds only zeros, and a seek wants no output, so only the position moves, pass by pass from
// boundary to boundary as in mixVoice, and the ramp fields end as those passes would leave them.
// Voices left behind by crossfades are often half of all passes.
void hopVoice(Voice* v, int32_t frameCount, uint64_t s24, double inverse) {
  v->lastLeftTarget = v->leftVolume;
  v->lastRightTarget = v->rightVolume;
  v->leftRampStep = 0;
  v->rightRampStep = 0;
  int64_t x = static_cast<int64_t>((static_cast<uint64_t>(v->position) << 32) | v->positionFraction);
  // In a forward loop every full pass spans one loop length, so its frame count is within one of
  // the last pass's (or, at first, of a whole loop's). The rounded-up quotient is found by
  // comparing the boundary distance with the multiples of the step around that guess, which
  // spares the division and keeps each pass from waiting for the one before.
  const Sample* sample = v->sample;
  const int64_t loopEnd = static_cast<int64_t>(sample->loopStart) + sample->loopLength;
  const bool forwardLoop = sample->loopMode == loopForward && sample->loopLength < (uint32_t{1} << 24);
  int64_t guess = forwardLoop ? static_cast<int64_t>((uint64_t{sample->loopLength} << 24) / s24) : 0;
  for (int32_t remaining = frameCount; remaining > 0;) {
    int32_t count = remaining;
    int64_t frames = -1;
    bool guessed = false;
    if (guess > 1 && guess < count && v->direction != 2 && static_cast<int32_t>(x >> 32) <= loopEnd) {
      int64_t distance = (loopEnd << 32) - x;
      uint64_t d = static_cast<uint64_t>(distance) >> 8;
      uint64_t g = static_cast<uint64_t>(guess);
      if (distance >= 0 && (distance >> 32) < (int64_t{1} << 24) && d > (g - 2) * s24 && d <= (g + 1) * s24) {
        frames = guess + (d > g * s24) - (d <= (g - 1) * s24);
        guessed = true;
      }
    }
    if (!guessed) frames = framesToBoundary(v, x, count, s24, inverse);
    bool ended = frames >= 0 && frames <= count;
    if (ended) count = static_cast<int32_t>(frames);
    else if (frames < 0 && count > maxFarPassFrames) count = maxFarPassFrames;
    uint64_t pos = static_cast<uint64_t>(x);
    x = static_cast<int64_t>(v->direction != 2 ? skipFrames<true>(pos, v->step, count)
                                               : skipFrames<false>(pos, v->step, count));
    if (ended && !crossBoundary(v, x)) return;
    if (ended && forwardLoop) guess = frames;
    remaining -= count;
  }
  v->position = static_cast<uint32_t>(static_cast<uint64_t>(x) >> 32);
  v->positionFraction = static_cast<uint32_t>(x);
}

// Stores where a ramp pass of count frames has brought the gains, and ends the ramp when it is over.
void finishRampPass(Voice* v, int32_t count, double gainLeft, double gainRight) {
  if (count > 0) {
    v->rampedLeft = static_cast<int32_t>(std::lrint(gainLeft * 255.0 * 256.0));
    v->rampedRight = static_cast<int32_t>(std::lrint(gainRight * 255.0 * 256.0));
  }
  v->rampRemaining -= count;
  if (v->rampRemaining == 0) {
    v->leftRampStep = 0;
    v->rightRampStep = 0;
    v->rampedLeft = v->leftVolume * 256;
    v->rampedRight = v->rightVolume * 256;
  }
}

// Mixes frameCount frames of one voice into out, or with produce false only moves the voice on
// (out unused) through the very same passes, leaving every field as mixing would.
template <bool produce>
void mixVoice(Voice* v, int32_t frameCount, float* out) {
  // The step does not change within one call, so neither does the divisor of the boundary.
  const uint64_t s24 = boundaryStep(v->step);
  const double inverse = 1.0 / static_cast<double>(s24);
  int32_t remaining = frameCount;
  float* dst = out;
  while (remaining > 0) {
    if (rampIdle(v) && (!produce || (v->leftVolume == 0 && v->rightVolume == 0))) {
      hopVoice(v, remaining, s24, inverse);
      return;
    }
    const Sample* sample = v->sample;
    int64_t x = static_cast<int64_t>((static_cast<uint64_t>(v->position) << 32) | v->positionFraction);
    int32_t count = remaining;
    bool ended = false;
    int64_t frames = framesToBoundary(v, x, count, s24, inverse);
    if (frames >= 0) {
      if (frames <= count) {
        count = static_cast<int32_t>(frames);
        ended = true;
      }
    } else if (count > maxFarPassFrames) {
      count = maxFarPassFrames;
    }

    int32_t rampFrames;
    if (v->rampRemaining > 0 && v->leftVolume == v->lastLeftTarget && v->rightVolume == v->lastRightTarget) {
      rampFrames = v->rampRemaining;
    } else {
      v->lastLeftTarget = v->leftVolume;
      v->lastRightTarget = v->rightVolume;
      int32_t dl = v->leftVolume - (v->rampedLeft >> 8);
      int32_t dr = v->rightVolume - (v->rampedRight >> 8);
      v->leftRampStep = dl ? static_cast<float>(dl) * (1.0f / 255.0f) * (1.0f / rampLength) : 0.0f;
      v->rightRampStep = dr ? static_cast<float>(dr) * (1.0f / 255.0f) * (1.0f / rampLength) : 0.0f;
      rampFrames = (dl || dr) ? rampLength : 0;
      v->rampRemaining = rampFrames;
    }
    int32_t fullCount = count;
    if (rampFrames > 0 && rampFrames < count) count = rampFrames;

    uint64_t pos = static_cast<uint64_t>(x);
    bool forward = v->direction != 2;
    if (rampFrames > 0 && !produce) {
      // The gain after count frames is the start plus count steps, exactly (see the note on ramp
      // gains), so the ramp moves on as the mixing loops would move it.
      pos = forward ? skipFrames<true>(pos, v->step, count) : skipFrames<false>(pos, v->step, count);
      double gainLeft = static_cast<float>(static_cast<float>(v->rampedLeft) * (1.0f / 256.0f) * (1.0f / 255.0f));
      double gainRight = static_cast<float>(static_cast<float>(v->rampedRight) * (1.0f / 256.0f) * (1.0f / 255.0f));
      gainLeft += count * static_cast<double>(v->leftRampStep);
      gainRight += count * static_cast<double>(v->rightRampStep);
      finishRampPass(v, count, gainLeft, gainRight);
    } else if (rampFrames > 0) {
      double gainLeft = static_cast<float>(static_cast<float>(v->rampedLeft) * (1.0f / 256.0f) * (1.0f / 255.0f));
      double gainRight = static_cast<float>(static_cast<float>(v->rampedRight) * (1.0f / 256.0f) * (1.0f / 255.0f));
#if defined(DEMO_MIXER_AVX2)
      if (useAvx2) {
        // The vector loops take frame k's gains as the start plus k steps, which is the running sum
        // itself (see the note on ramp gains), so the frames need not wait for one another.
        const double stepLeft = v->leftRampStep;
        const double stepRight = v->rightRampStep;
        const double scale = fractionScale;
        pos = useAvx512 ? (forward ? mixAvx512<true, true>(sample->data, pos, v->step, count, gainLeft * scale,
                                                           gainRight * scale, stepLeft * scale, stepRight * scale, dst)
                                   : mixAvx512<false, true>(sample->data, pos, v->step, count, gainLeft * scale,
                                                            gainRight * scale, stepLeft * scale, stepRight * scale, dst))
                        : (forward ? mixAvx2<true, true>(sample->data, pos, v->step, count, gainLeft * scale,
                                                         gainRight * scale, stepLeft * scale, stepRight * scale, dst)
                                   : mixAvx2<false, true>(sample->data, pos, v->step, count, gainLeft * scale,
                                                          gainRight * scale, stepLeft * scale, stepRight * scale, dst));
        gainLeft += count * stepLeft;
        gainRight += count * stepRight;
      } else
#endif
      {
        pos = forward ? mixRamp<true>(sample->data, pos, v->step, count, gainLeft, gainRight, v->leftRampStep,
                                      v->rightRampStep, dst)
                      : mixRamp<false>(sample->data, pos, v->step, count, gainLeft, gainRight, v->leftRampStep,
                                       v->rightRampStep, dst);
      }
      finishRampPass(v, count, gainLeft, gainRight);
    } else if (!produce || (v->leftVolume == 0 && v->rightVolume == 0)) {
      pos = forward ? skipFrames<true>(pos, v->step, count) : skipFrames<false>(pos, v->step, count);
    } else {
      double gainLeft = static_cast<float>(static_cast<float>(v->leftVolume) * (1.0f / 255.0f)) * fractionScale;
      double gainRight = static_cast<float>(static_cast<float>(v->rightVolume) * (1.0f / 255.0f)) * fractionScale;
#if defined(DEMO_MIXER_AVX2)
      if (useAvx512) {
        pos = forward ? mixAvx512<true, false>(sample->data, pos, v->step, count, gainLeft, gainRight, 0, 0, dst)
                      : mixAvx512<false, false>(sample->data, pos, v->step, count, gainLeft, gainRight, 0, 0, dst);
      } else if (useAvx2) {
        pos = forward ? mixAvx2<true, false>(sample->data, pos, v->step, count, gainLeft, gainRight, 0, 0, dst)
                      : mixAvx2<false, false>(sample->data, pos, v->step, count, gainLeft, gainRight, 0, 0, dst);
      } else
#endif
      {
        pos = forward ? mixConstant<true>(sample->data, pos, v->step, count, gainLeft, gainRight, dst)
                      : mixConstant<false>(sample->data, pos, v->step, count, gainLeft, gainRight, dst);
      }
    }
    x = static_cast<int64_t>(pos);

    if (count < fullCount) {
      ended = false;  // the ramp ended first; the boundary is looked at again
    } else if (ended && !crossBoundary(v, x)) {
      return;
    }
    v->position = static_cast<uint32_t>(static_cast<uint64_t>(x) >> 32);
    v->positionFraction = static_cast<uint32_t>(x);
    remaining -= count;
    if (produce) dst += 2 * count;
  }
}

}  // namespace

Voice* startVoice(Voice* v, const Sample* sample) {
  if (v->sample) {
    Voice* w = partnerOf(v);
    int32_t ownIndex = w->index;
    *w = *v;
    w->index = ownIndex;
    v->volume = 0;
    v->leftVolume = 0;
    v->rightVolume = 0;
    v = w;
  }
  v->sample = sample;
  v->position = 0;
  v->positionFraction = 0;
  v->direction = 1;
  v->rampedLeft = 0;
  v->rampedRight = 0;
  v->rampRemaining = 0;
  return v;
}

void setVoiceVolume(Voice* v, int32_t volume) {
  v->volume = volume;
  v->leftVolume = v->panning * volume / 255;
  v->rightVolume = (255 - v->panning) * volume / 255;
}

void setVoicePanning(Voice* v, int32_t panning) {
  v->panning = panning;
  v->leftVolume = v->volume * panning / 255;
  v->rightVolume = (255 - panning) * v->volume / 255;
}

void setVoiceFrequency(Voice* v, int32_t hz) {
  int64_t f = hz < 100 ? 100 : hz;
  if (f > maxFrequency) f = maxFrequency;
  v->step = (static_cast<uint64_t>(f) << 32) / mixRate;
}

void mixVoiceTable(Voice* table, int count, int32_t frameCount, float* out) {
  if (frameCount <= 0) return;
  for (int i = 0; i < count; ++i)
    if (table[i].sample) mixVoice<true>(&table[i], frameCount, out);
}

void advanceVoices(int32_t frameCount) {
  if (frameCount <= 0) return;
  for (Voice& v : modulePlayer.voices)
    if (v.sample) mixVoice<false>(&v, frameCount, nullptr);
}

int limitMixingWidth(int bits) {
  widestLoopRun = 0;
#if defined(DEMO_MIXER_AVX2)
  useAvx2 = bits >= 256 && haveAvx2;
  useAvx512 = bits >= 512 && useAvx2 && haveAvx512;
  return useAvx512 ? 512 : useAvx2 ? 256 : 128;
#else
  (void)bits;
  return 128;
#endif
}

int widestMixingLoopRun() { return widestLoopRun; }

bool setWideMixing(bool allowed) { return limitMixingWidth(allowed ? 512 : 128) > 128; }

void mixVoices(int32_t frameCount, float* out) { mixVoiceTable(modulePlayer.voices, voiceCount, frameCount, out); }
