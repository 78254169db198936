/*
 * Mixes one voice into an interleaved stereo float buffer in passes. Each pass counts the frames
 * before the next loop or sample boundary and before the volume ramp ends. It then interpolates
 * and accumulates those frames, updates the ramp state, and wraps, reflects or stops the voice at
 * the boundary. Position (32.32 fixed point), direction (1 steps forward, otherwise backward) and
 * ramp state live in the Voice, so each call continues where the last one stopped.
 */
#include "tests/player/reference_mixer.h"

#include <cmath>

void referenceMixVoice(Voice* v, int32_t frameCount, float* out) {
  int32_t remaining = frameCount;
  float* dst = out;
  // Ends when all frames are mixed or a non-looping sample has finished and cleared v->sample.
  while (remaining > 0 && v->sample) {
    const Sample* s = v->sample;
    int32_t count = remaining;
    bool ended = false;
    int64_t x = static_cast<int64_t>((static_cast<uint64_t>(v->position) << 32) | v->positionFraction);
    int64_t distance;
    uint32_t loopEnd = s->loopStart + s->loopLength;
    // Moving backward, the boundary is loopStart. Moving forward, it is loopEnd while the position
    // is at or before it, otherwise the sample's end.
    if (v->direction == 2) {
      distance = x - (static_cast<int64_t>(s->loopStart) << 32);
    } else {
      int64_t boundary = static_cast<int32_t>(v->position) <= static_cast<int32_t>(loopEnd) ? loopEnd : s->length;
      distance = (boundary << 32) - x;
    }
    // A boundary is considered only when the integer distance fits in 24 bits. Otherwise the pass
    // takes all remaining frames.
    if ((distance >> 32) >= 0 && (distance >> 32) < (1 << 24)) {
      uint64_t d = static_cast<uint64_t>(distance) >> 8;
      uint32_t step24 = static_cast<uint32_t>((v->step >> 32) << 24) + (static_cast<uint32_t>(v->step) >> 8);
      // Both values are reduced to 24.24 and divided with rounding up, giving the frames needed to
      // reach or pass the boundary. Distance 10.0 at step 1.5 gives ceil(6.67) = 7.
      int64_t frames = static_cast<int64_t>((d + step24 - 1) / step24);
      if (frames <= count) {
        count = static_cast<int32_t>(frames);
        ended = true;
      }
    }
    int32_t rampFrames;
    // A running ramp continues only if its targets are unchanged. Otherwise a new 128-frame ramp
    // starts from the current ramped level, kept as volume×256. From 0 toward 255 the step is
    // 255/255/128 = 1/128 gain per frame.
    if (v->rampRemaining > 0 && v->leftVolume == v->lastLeftTarget && v->rightVolume == v->lastRightTarget) {
      rampFrames = v->rampRemaining;
    } else {
      v->lastLeftTarget = v->leftVolume;
      v->lastRightTarget = v->rightVolume;
      int32_t dl = v->leftVolume - (v->rampedLeft >> 8);
      int32_t dr = v->rightVolume - (v->rampedRight >> 8);
      v->leftRampStep = dl ? static_cast<float>(dl) * (1.0f / 255.0f) * (1.0f / 128.0f) : 0.0f;
      v->rightRampStep = dr ? static_cast<float>(dr) * (1.0f / 255.0f) * (1.0f / 128.0f) : 0.0f;
      rampFrames = (dl || dr) ? 128 : 0;
      v->rampRemaining = rampFrames;
    }
    int32_t fullCount = count;
    double gainLeft, gainRight;
    if (rampFrames > 0) {
      // The pass is cut at the ramp's end so that the constant gain takes over exactly there.
      if (rampFrames < count) count = rampFrames;
      gainLeft = static_cast<float>(v->rampedLeft * (1.0f / 256.0f) * (1.0f / 255.0f));
      gainRight = static_cast<float>(v->rampedRight * (1.0f / 256.0f) * (1.0f / 255.0f));
    } else {
      gainLeft = static_cast<float>(v->leftVolume * (1.0f / 255.0f));
      gainRight = static_cast<float>(v->rightVolume * (1.0f / 255.0f));
    }
    for (int32_t k = 0; k < count; ++k) {
      int32_t i = static_cast<int32_t>(v->position);
      // Takes the fraction's top 31 bits as the interpolation weight in [0, 1). The sample data
      // must hold a value at i + 1.
      double t = static_cast<double>(v->positionFraction >> 1) * (1.0 / 2147483648.0);
      double a = s->data[i];
      double value = a + t * (s->data[i + 1] - a);
      dst[2 * k] = static_cast<float>(dst[2 * k] + value * gainLeft);
      dst[2 * k + 1] = static_cast<float>(dst[2 * k + 1] + value * gainRight);
      if (rampFrames > 0) {
        gainLeft += v->leftRampStep;
        gainRight += v->rightRampStep;
      }
      // Clears the lowest fraction bit before each step, so positions advance at the 31-bit
      // precision the weight uses.
      v->positionFraction &= ~1u;
      uint64_t p = (static_cast<uint64_t>(v->position) << 32) | v->positionFraction;
      p = v->direction == 1 ? p + v->step : p - v->step;
      v->position = static_cast<uint32_t>(p >> 32);
      v->positionFraction = static_cast<uint32_t>(p);
    }
    if (rampFrames > 0) {
      if (count > 0) {
        // Saves the reached gain back in volume×256 units, so the next pass or call ramps on from
        // it.
        v->rampedLeft = static_cast<int32_t>(std::lrint(gainLeft * 255.0 * 256.0));
        v->rampedRight = static_cast<int32_t>(std::lrint(gainRight * 255.0 * 256.0));
      }
      v->rampRemaining -= count;
      // At the ramp's end the levels snap to the exact targets, so rounding in the float steps
      // does not persist.
      if (v->rampRemaining == 0) {
        v->leftRampStep = v->rightRampStep = 0;
        v->rampedLeft = v->leftVolume * 256;
        v->rampedRight = v->rightVolume * 256;
      }
      // A pass cut short by the ramp has not reached the boundary yet, so the next pass checks it
      // again.
      if (count < fullCount) ended = false;
    }
    if (ended) {
      if (s->loopMode == loopForward) {
        // Subtracts the loop length until the position is back inside. With loop 100..150,
        // position 163 becomes 113.
        do v->position -= s->loopLength;
        while (static_cast<int32_t>(v->position) >= static_cast<int32_t>(loopEnd));
      } else if (s->loopMode == loopPingPong) {
        int64_t start = static_cast<int64_t>(s->loopStart) << 32;
        int64_t end = static_cast<int64_t>(loopEnd) << 32;
        int64_t p = static_cast<int64_t>((static_cast<uint64_t>(v->position) << 32) | v->positionFraction);
        bool forward = v->direction == 1;
        for (;;) {
          // Mirrors the position across the boundary, one fixed-point unit inside it. Moving
          // forward at 151.0 with loopEnd 150 gives 148.99…, now moving backward. The loop repeats
          // while the result is still outside.
          p = forward ? 2 * end - p - 1 : 2 * start - p - 1;
          forward = !forward;
          int64_t integer = p >> 32;
          if (!forward && integer < s->loopStart) continue;
          if (forward && integer >= loopEnd) continue;
          break;
        }
        v->direction = forward ? 1 : 2;
        v->position = static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32);
        v->positionFraction = static_cast<uint32_t>(p);
      } else {
        // Without a loop the voice stops, and the rest of the buffer is left as it was.
        v->sample = nullptr;
        v->position = 0;
        v->positionFraction = 0;
        return;
      }
    }
    remaining -= count;
    dst += 2 * count;
  }
}
