/*
 * Turns a channel's per-tick state into voice settings. The engine calls resetInstrumentState when
 * a cell names an instrument, and stepEnvelope and applyAutoVibrato during each tick. It calls
 * updateVoice last, which reads the updateFlags the earlier steps set and passes only the flagged
 * volume, panning and frequency to the voice. A flagged note start restarts the voice before the
 * other settings are applied. Each envelope keeps a 16.16 value that moves in straight lines
 * between points, and volume and panning read its integer level.
 */
#include "player/channel.h"

#include <cmath>
#include <cstdlib>

namespace {

// The auto-vibrato's sine uses pi as a single-precision constant.
constexpr double vibratoPi = static_cast<double>(3.141592f);

// Maps a position in 0..255 to a wave value of about -64..64: type 1 is a square, and types 2 and
// 3 are opposite ramps built from modular arithmetic. For example, type 2 gives (128-128)>>1 = 0
// at pos 0 and (128-192)>>1 = -32 at pos 64, while type 3 gives +32 at pos 64.
int32_t vibratoWave(uint8_t type, int32_t pos) {
  switch (type) {
    case 1:
      return pos < 128 ? 64 : -64;
    case 2:
      return (128 - ((pos + 128) % 256)) >> 1;
    case 3:
      return (128 - ((384 - pos) % 256)) >> 1;
    default:  // 0, and the undefined types above 3, play the sine
      return static_cast<int32_t>(std::sin(pos * 2 * vibratoPi / 256) * 64);
  }
}

// Frequency doubles for every 768 units the period drops. Period 4608 with no delta gives offset 0
// and 8363 Hz; period 3840 gives offset 768 and 16726 Hz. The offset is 64-bit so an extreme
// period plus delta cannot overflow before pow.
int32_t linearFrequency(int32_t period, int32_t periodDelta) {
  int64_t offset = 4608 - static_cast<int64_t>(period) + periodDelta;
  double f = 8363.0 * std::pow(2.0, static_cast<double>(offset) / 768.0);
  // The conversion saturates: periods far outside the note range must not overflow it.
  if (f >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(f);
}

// Back to the first point; the level holds until the first step sets the envelope's own value.
void restartEnvelope(EnvelopeState& envelope, int32_t level) {
  envelope.level = level;
  envelope.pointIndex = 0;
  envelope.tick = 0;
  envelope.stepPerTick = 0;
  envelope.finished = 0;
}

}  // namespace

// The fadeout starts full at 65536. Volume and panning are flagged so that this tick's updateVoice
// applies the sample's values at once.
void resetInstrumentState(Channel* channel, const Sample* sample) {
  channel->volume = sample->volume;
  channel->panning = sample->panning;
  restartEnvelope(channel->volumeEnvelope, 64);
  restartEnvelope(channel->panningEnvelope, 32);  // 32 is the panning centre
  channel->keyOff = 0;
  channel->fadeoutLevel = 65536;
  channel->autoVibratoSweep = 0;
  channel->autoVibratoPosition = 0;
  channel->updateFlags |= updateVolume | updatePanning;
}

// When tick reaches the current point's x, the envelope may jump back to loopStart at the loop
// end, or stop for good at the last point. Otherwise it sets a 16.16 slope toward the next point
// and advances; between points it only adds the slope. Example: points (0,64) and (10,0) give
// stepPerTick -64*65536/10 = -419430, so the level falls from 64 to 0 over ten ticks.
void stepEnvelope(Channel* channel, const EnvelopePoint* points, uint8_t flags, uint8_t pointCount,
                  uint8_t sustain, uint8_t loopStart, uint8_t loopEnd, EnvelopeState* state,
                  uint8_t updateFlag) {
  int32_t i = state->pointIndex;
  if (i < pointCount) {
    if (state->tick == points[i].x) {
      if ((flags & envelopeLoop) && i == loopEnd) {
        i = state->pointIndex = loopStart;
        // The tick is reset to the loop start's x so the point just jumped to is handled on this
        // same call and later points are reached on time.
        state->tick = points[loopStart].x;
      }
      if (i == pointCount - 1) {
        state->level = points[i].y;
        state->finished = 1;
        channel->updateFlags |= updateFlag;
        return;
      }
      // The early return skips the tick increment, so the sustain point is checked again each tick
      // and the level holds until keyOff is set.
      if ((flags & envelopeSustain) && i == sustain && !channel->keyOff) {
        state->level = points[i].y;
        channel->updateFlags |= updateFlag;
        return;
      }
      int32_t dx = points[i + 1].x - points[i].x;
      // Two points on the same tick, which the loader's clamping can produce, give a flat step
      // instead of a division by zero.
      state->stepPerTick = dx ? (points[i + 1].y - points[i].y) * 65536 / dx : 0;
      state->value = points[i].y * 65536;
      state->pointIndex = i + 1;
    } else {
      state->value += state->stepPerTick;
    }
  }
  state->level = state->value >> 16;
  state->tick += 1;
  channel->updateFlags |= updateFlag;
}

void applyAutoVibrato(Channel* channel, const Instrument* instrument) {
  // Example: square wave (type 1) at position 0 gives 64; with depth 4 that is 256, and with
  // vibratoSweep 0 the period gains 256>>6 = 4.
  int32_t a = vibratoWave(instrument->vibratoType, channel->autoVibratoPosition) * instrument->vibratoDepth;
  // While the sweep counter is still rising, the depth is scaled by counter/vibratoSweep, fading
  // the vibrato in over vibratoSweep ticks.
  if (instrument->vibratoSweep != 0) a = a * channel->autoVibratoSweep / instrument->vibratoSweep;
  channel->periodDelta += a >> 6;
  channel->autoVibratoSweep += 1;
  if (channel->autoVibratoSweep > instrument->vibratoSweep) channel->autoVibratoSweep = instrument->vibratoSweep;
  channel->autoVibratoPosition += instrument->vibratoRate;
  if (channel->autoVibratoPosition > 255) channel->autoVibratoPosition -= 256;
  channel->updateFlags |= updateFrequency;
}

void updateVoice(Channel* channel, const Sample* sample, const Module* song) {
  // The non-linear branch below divides by period plus delta, so a zero sum drops the frequency
  // update.
  if (channel->period + channel->periodDelta == 0) channel->updateFlags &= ~updateFrequency;
  if (channel->updateFlags & updateNoteStart) channel->voice = startVoice(channel->voice, sample);
  if (channel->updateFlags & updateVolume) {
    float v = static_cast<float>(channel->volume) * static_cast<float>(channel->volumeEnvelope.level);
    v = v * static_cast<float>(channel->fadeoutLevel);
    v = v * static_cast<float>(song->globalVolume);
    v = v * 255.0f;
    // Full scale is volume 64, level 64, fadeout 65536 and global 64, which is 2^34; times 255 and
    // divided by 2^35, that gives 127.
    v = v / 34359738368.0f;  // 2^35
    setVoiceVolume(channel->voice, static_cast<int32_t>(v));
  }
  if (channel->updateFlags & updatePanning) {
    int32_t panning = channel->panning;
    // The envelope's swing shrinks toward the edges: at panning 128 the scale is 128/32 = 4, so
    // level 64 gives 128+4*32 = 256, clamped to 255. At panning 0 or 255 the scale is 0 or about
    // 0, so the envelope has no effect.
    int32_t p = panning + ((128 - std::abs(panning - 128)) / 32) * (channel->panningEnvelope.level - 32);
    setVoicePanning(channel->voice, p < 0 ? 0 : p > 255 ? 255 : p);
  }
  if (channel->updateFlags & updateFrequency) {
    // Bit 1 of the song flags selects the linear period scale; otherwise the frequency is the
    // constant divided by period plus delta.
    int32_t hz = (song->flags & 1) ? linearFrequency(channel->period, channel->periodDelta)
                                   : 14317056 / (channel->period + channel->periodDelta);
    setVoiceFrequency(channel->voice, hz);
  }
}
