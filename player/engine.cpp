/*
 * Runs the song one tick at a time over the channels in modulePlayer.channels, one per pattern
 * column. On tick 0, processTick applies the pending order and row, runs processRowChannel on
 * every cell of the current row, then works out the next position. On other ticks it runs
 * processEffectsChannel on the same row's cells. Both per-channel paths clear periodDelta and the
 * update flags, step the envelopes and fadeout, apply the cell's effects, add auto-vibrato and end
 * in updateVoice. Because of this, each tick's flags carry only that tick's changes.
 */
#include "player/engine.h"

#include <cmath>
#include <cstdlib>

#include "player/module_player.h"

namespace {

// Note delay clears every one of these to hold a channel silent and unchanged until its tick.
constexpr uint8_t allUpdates = updateFrequency | updateVolume | updatePanning | updateNoteStart;

struct Lookup {
  const Instrument* instrument;
  const Sample* sample;
};

// Never returns null. If the instrument index is past the song's instruments, the result is the
// empty instrument and sample. If the note's map entry is outside the sample slots or the slot is
// empty, the result is the real instrument with the empty sample.
Lookup lookUp(const Module* song, const Channel* channel) {
  if (channel->instrument >= song->instrumentCount) return {&emptyInstrument, &emptySample};
  const Instrument* instrument = &song->instruments[channel->instrument];
  uint8_t k = instrument->noteSampleMap[channel->note];
  const Sample* sample = k < maxSamplesPerInstrument ? instrument->samples[k] : &emptySample;
  return {instrument, sample ? sample : &emptySample};
}

// Cells are stored row by row: with 8 channels, row 3 starts at cell 24, and the channel index is
// added by the callers.
const PatternCell* rowCells(const Module* song) {
  const Pattern& pattern = song->patterns[song->orderTable[song->order]];
  return pattern.cells + song->row * song->channelCount;
}

int32_t notePeriodOf(const Module* song, int32_t realNote, int32_t finetune) {
  // Linear scale: each semitone is 64 units and finetune shifts by up to half a semitone. For
  // example, note 48 with finetune 0 gives 7680-3072 = 4608, which linearFrequency turns into 8363
  // Hz.
  if (song->flags & 1) return 7680 - realNote * 64 - finetune / 2;
  return amigaPeriod(realNote, finetune);
}

// 13.375 times 2^(k/12), truncated, so one step of k is one semitone: k = 12 gives 26.75, stored
// as 26.
int32_t amigaP(int32_t k) { return static_cast<int32_t>(13.375 * std::pow(2.0, k / 12.0)); }

void slideVolume(Channel* channel, int32_t amount) {
  // The volume is kept in 0..64. Panning slides are not clamped here; updateVoice clamps only the
  // value it sends to the voice.
  channel->volume += amount;
  if (channel->volume > 64) channel->volume = 64;
  if (channel->volume < 0) channel->volume = 0;
  channel->updateFlags |= updateVolume;
}

void slidePanning(Channel* channel, int32_t amount) {
  channel->panning += amount;
  channel->updateFlags |= updatePanning;
}

void stepEnvelopes(Channel* channel, const Instrument* instrument) {
  if ((instrument->volumeEnvelopeFlags & envelopeOn) && !channel->volumeEnvelope.finished)
    stepEnvelope(channel, instrument->volumeEnvelope, instrument->volumeEnvelopeFlags, instrument->volumePointCount,
                 instrument->volumeSustain, instrument->volumeLoopStart, instrument->volumeLoopEnd,
                 &channel->volumeEnvelope, updateVolume);
}

void stepPanningEnvelope(Channel* channel, const Instrument* instrument) {
  if ((instrument->panningEnvelopeFlags & envelopeOn) && !channel->panningEnvelope.finished)
    stepEnvelope(channel, instrument->panningEnvelope, instrument->panningEnvelopeFlags,
                 instrument->panningPointCount, instrument->panningSustain, instrument->panningLoopStart,
                 instrument->panningLoopEnd, &channel->panningEnvelope, updatePanning);
}

void fadeOut(Channel* channel, const Instrument* instrument) {
  // The fade runs only after key-off and subtracts the per-tick fadeout from 65536. For example,
  // fadeout 1024 silences the channel after 64 ticks, and the level stays at 0 after that.
  if (!channel->keyOff) return;
  channel->fadeoutLevel -= instrument->fadeout;
  if (channel->fadeoutLevel < 0) channel->fadeoutLevel = 0;
  channel->updateFlags |= updateVolume;
}

// The tick-0 work of one channel.
void processRowChannel(Module* song, Channel* channel, const PatternCell& cell) {
  uint8_t lo = cell.parameter & 15;
  uint8_t hi = cell.parameter >> 4;
  // Tone portamento (effects 3 and 5) glides to the new note instead of retriggering, so for them
  // the cell changes neither the instrument nor the note index.
  bool portamento = cell.effect == 3 || cell.effect == 5;
  bool hasNote = cell.note != 0 && cell.note != keyOffNote;
  if (cell.instrument != 0 && !portamento) channel->instrument = cell.instrument - 1;
  if (hasNote && !portamento) channel->note = cell.note - 1;
  // The lookup comes after the indices change, so a new instrument or note gets its own sample.
  Lookup found = lookUp(song, channel);
  // These are saved so that a note delay can undo this tick's changes to pitch, volume and
  // panning.
  int32_t oldPeriod = channel->period;
  int32_t oldVolume = channel->volume;
  int32_t oldPanning = channel->panning;
  channel->updateFlags = 0;
  if (hasNote) {
    // The cell's note is one-based, so 1 is subtracted. The sum wraps in 8 bits when relativeNote
    // pushes it out of range.
    channel->realNote = static_cast<uint8_t>(cell.note + found.sample->relativeNote - 1);
    channel->notePeriod = notePeriodOf(song, channel->realNote, found.sample->finetune);
    // Under portamento, notePeriod becomes only the glide target and the old period keeps
    // sounding.
    if (!portamento) channel->period = channel->notePeriod;
    channel->updateFlags = updateNoteStart;
  }
  channel->periodDelta = 0;
  // Frequency and volume are pushed on every row, even one with no note.
  channel->updateFlags |= updateFrequency | updateVolume;
  if (cell.instrument != 0) resetInstrumentState(channel, found.sample);
  if (cell.volume != 0) applyVolumeColumn(channel, cell.volume);
  if (cell.note == keyOffNote || cell.effect == 20) channel->keyOff = 1;
  // With an envelope, tick 0 steps it once too. Without one, the level drops to 0 on key-off.
  if (found.instrument->volumeEnvelopeFlags & envelopeOn) stepEnvelopes(channel, found.instrument);
  else if (channel->keyOff) channel->volumeEnvelope.level = 0;  // no envelope: a key-off silences at once
  stepPanningEnvelope(channel, found.instrument);
  fadeOut(channel, found.instrument);

  switch (cell.effect) {
    case 3:  // tone portamento
      if (cell.parameter != 0) channel->portamentoSpeed = cell.parameter;
      channel->portamentoTarget = channel->notePeriod;
      // Dropping these keeps the voice running at its current pitch; portamentoStep moves it on
      // later ticks.
      channel->updateFlags &= ~(updateFrequency | updateNoteStart);
      break;
    case 5:  // tone portamento with volume slide
      channel->portamentoTarget = channel->notePeriod;
      if (cell.parameter != 0) channel->volumeSlideMemory = cell.parameter;
      channel->updateFlags &= ~(updateFrequency | updateNoteStart);
      break;
    case 14:
      if (hi == 2) {  // fine portamento down
        if (lo != 0) channel->finePortaDownMemory = lo;
        // A larger period lowers the pitch under both period scales. A zero parameter reuses the
        // last amount.
        channel->period += channel->finePortaDownMemory * 4;
      } else if (hi == 13) {  // note delay: nothing happens until its tick
        channel->updateFlags &= ~allUpdates;
        // The note index, realNote and notePeriod stay as set above; processEffectsChannel starts
        // the note at the delay tick.
        channel->period = oldPeriod;
        channel->volume = oldVolume;
        channel->panning = oldPanning;
      }
      break;
    case 15:  // speed or BPM
      // Parameters below 32 set ticks per row; larger ones set the BPM and with it the tick
      // length.
      if (cell.parameter < 32) song->speed = cell.parameter;
      else setBpm(song, cell.parameter);
      break;
    default:
      break;
  }
  // Auto-vibrato is added after the effect so it stacks on any periodDelta the effect set.
  applyAutoVibrato(channel, found.instrument);
  updateVoice(channel, found.sample, song);
}

// The work of the other ticks for one channel.
void processEffectsChannel(Module* song, Channel* channel, const PatternCell& cell) {
  uint8_t lo = cell.parameter & 15;
  uint8_t hi = cell.parameter >> 4;
  Lookup found = lookUp(song, channel);
  // The delta is cleared every tick so arpeggio and vibrato offsets do not pile up across ticks.
  channel->periodDelta = 0;
  channel->updateFlags = 0;
  stepEnvelopes(channel, found.instrument);
  stepPanningEnvelope(channel, found.instrument);
  fadeOut(channel, found.instrument);

  uint8_t x = cell.volume & 15;
  // On these ticks only the continuous volume-column commands act: 0x6 and 0x7 slide volume, 0xD
  // and 0xE slide panning, and 0xF steps the portamento. The fine slides 0x8 and 0x9 act only on
  // tick 0, in applyVolumeColumn.
  switch (cell.volume >> 4) {
    case 0x6: slideVolume(channel, -x); break;
    case 0x7: slideVolume(channel, x); break;
    case 0xD: slidePanning(channel, -x); break;
    case 0xE: slidePanning(channel, x); break;
    case 0xF: portamentoStep(channel); break;
    default: break;
  }

  switch (cell.effect) {
    case 0:  // arpeggio
      if (cell.parameter != 0) {
        // The arpeggio cycles base, hi and lo semitones by tick. With parameter 0x37, tick 1 adds
        // 3 semitones (linear delta 192) and tick 2 adds 7 (delta 448). On the Amiga scale the
        // delta is the period difference, which is negative for a higher note.
        int32_t n = song->tick % 3 == 0 ? 0 : song->tick % 3 == 1 ? hi : lo;
        if (n != 0) {
          if (song->flags & 1) {
            channel->periodDelta = n * 64;
          } else {
            int32_t finetune = found.sample->finetune;
            channel->periodDelta = amigaPeriod(channel->realNote + n, finetune) - amigaPeriod(channel->realNote, finetune);
          }
        }
        // The frequency is flagged even on ticks where n is 0, so the base pitch comes back.
        channel->updateFlags |= updateFrequency;
      }
      break;
    case 3:
      portamentoStep(channel);
      break;
    case 5: {
      portamentoStep(channel);
      uint8_t memoryHi = channel->volumeSlideMemory >> 4;
      uint8_t memoryLo = channel->volumeSlideMemory & 15;
      // When the stored volume-slide parameter is read, a nonzero high nibble slides up and takes
      // priority over the low nibble, which slides down.
      if (memoryHi != 0) slideVolume(channel, memoryHi);
      else if (memoryLo != 0) slideVolume(channel, -memoryLo);
      channel->updateFlags |= updateVolume;
      break;
    }
    case 14:
      if (hi == 13) {
        // At tick lo the delayed note starts with its period, instrument reset and volume column.
        // On every other tick of the row all updates are dropped.
        if (song->tick == lo) {
          resetInstrumentState(channel, found.sample);
          channel->period = channel->notePeriod;
          channel->updateFlags |= updateFrequency;
          if (cell.volume != 0) applyVolumeColumn(channel, cell.volume);
          channel->updateFlags |= updateNoteStart;
        } else {
          channel->updateFlags &= ~allUpdates;
        }
      }
      break;
    default:
      break;
  }
  applyAutoVibrato(channel, found.instrument);
  updateVoice(channel, found.sample, song);
}

}  // namespace

void applyVolumeColumn(Channel* channel, uint8_t volumeByte) {
  uint8_t x = volumeByte & 15;
  // Bytes 0x10..0x50 set the volume directly, so 0x30 gives 32. The other commands use the high
  // nibble: 0xC sets panning to x*16 (0xC8 gives 128), and 0xF with a nonzero x sets the
  // portamento speed to x*16 and stops a retrigger.
  if (volumeByte >= 0x10 && volumeByte <= 0x50) {
    channel->volume = volumeByte - 16;
    channel->updateFlags |= updateVolume;
    return;
  }
  switch (volumeByte >> 4) {
    case 0x6:
    case 0x8: slideVolume(channel, -x); break;
    case 0x7:
    case 0x9: slideVolume(channel, x); break;
    case 0xC:
      channel->panning = x * 16;
      channel->updateFlags |= updatePanning;
      break;
    case 0xD: slidePanning(channel, -x); break;
    case 0xE: slidePanning(channel, x); break;
    case 0xF:
      if (x != 0) {
        channel->portamentoSpeed = static_cast<uint8_t>(x * 16);
        channel->portamentoTarget = channel->notePeriod;
        channel->updateFlags &= ~updateNoteStart;
      }
      break;
    default: break;
  }
}

void portamentoStep(Channel* channel) {
  // The speed is multiplied by 4 and the period never overshoots the target. For example, with
  // period 4608, target 4500 and speed 16, the steps are 64 per tick, so the period goes to 4544
  // and then to 4500 instead of 4480.
  int32_t speed = channel->portamentoSpeed * 4;
  if (channel->period < channel->portamentoTarget) {
    channel->period += speed;
    if (channel->period > channel->portamentoTarget) channel->period = channel->portamentoTarget;
  } else if (channel->period > channel->portamentoTarget) {
    channel->period -= speed;
    if (channel->period < channel->portamentoTarget) channel->period = channel->portamentoTarget;
  }
  channel->updateFlags |= updateFrequency;
}

// Interpolates by finetune/128 between the note's period and a neighbour's: toward the next-lower
// note (larger period) for negative finetune, toward the next-higher note otherwise. Note 0 always
// takes the upward branch. Integer division truncates the fraction.
int32_t amigaPeriod(int32_t note, int32_t finetune) {
  int32_t p = amigaP(132 - note);
  if (finetune < 0 && note != 0) {
    int32_t q = amigaP(133 - note);
    return p - (std::abs(finetune) * (p - q)) / 128;
  }
  int32_t q = amigaP(131 - note);
  return p - ((p - q) * finetune) / 128;
}

void setBpm(Module* song, int32_t bpm) {
  song->bpm = bpm;
  // r is BPM*2/5 ticks per second, so one tick is mixRate/r frames. For example, BPM 125 gives r =
  // 50 and a tick of mixRate/50 frames.
  float r = 2.0f * static_cast<float>(bpm) / 5.0f;
  song->samplesPerTick = static_cast<int32_t>(1000.0 / r * mixRate / 1000.0);
}

void processRow(Module* song) {
  // Pending jumps are cleared before the row runs; processTick then fills in the following
  // position after the row.
  song->nextOrder = -1;
  song->nextRow = -1;
  const PatternCell* cells = rowCells(song);
  for (int c = 0; c < song->channelCount; ++c) processRowChannel(song, &modulePlayer.channels[c], cells[c]);
}

void processEffects(Module* song) {
  const PatternCell* cells = rowCells(song);
  for (int c = 0; c < song->channelCount; ++c) processEffectsChannel(song, &modulePlayer.channels[c], cells[c]);
}

void processTick(Module* song) {
  // Tick 0 first moves to the position worked out on the previous tick 0, then runs the row and
  // works out the next position. Past the pattern's last row it goes to the next order, and past
  // songLength it goes to restartPosition.
  if (song->tick == 0) {
    if (song->nextOrder >= 0) song->order = song->nextOrder;
    if (song->nextRow >= 0) song->row = song->nextRow;
    processRow(song);
    song->nextRow = song->row + 1;
    if (song->nextRow >= song->patterns[song->orderTable[song->order]].rows) {
      song->nextOrder = song->order + 1;
      if (song->nextOrder >= song->songLength) song->nextOrder = song->restartPosition;
      song->nextRow = 0;
    }
  } else {
    processEffects(song);
  }
  song->tick += 1;
  // With speed 6, ticks run 0..5 and every sixth tick starts a row.
  if (song->tick >= song->speed) song->tick = 0;
}
