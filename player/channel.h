#pragma once
// Per-channel playback state and the steps that end every tick: envelopes, auto-vibrato, and the
// conversion of the channel's state into its voice's parameters.
#include <cstdint>

#include "player/mixer.h"
#include "player/module.h"

constexpr int channelCapacity = 32;

enum UpdateFlags : uint8_t { updateFrequency = 1, updateVolume = 2, updatePanning = 4, updateNoteStart = 8 };

struct EnvelopeState {
  int32_t tick;
  int32_t pointIndex;
  int32_t value;  // 16.16
  int32_t level;  // value's integer part, 0..64
  int32_t stepPerTick;  // 16.16
  uint8_t finished;
};

struct Channel {
  uint8_t note;  // zero-based
  uint8_t updateFlags;
  Voice* voice;
  int32_t period;
  int32_t volume;   // 0..64
  int32_t panning;  // 0..255 as set
  int32_t periodDelta;
  EnvelopeState volumeEnvelope;
  EnvelopeState panningEnvelope;
  int32_t fadeoutLevel;  // 65,536 = full
  int32_t autoVibratoPosition;
  int32_t autoVibratoSweep;
  uint8_t keyOff;
  uint8_t instrument;  // zero-based
  uint8_t realNote;    // note + relativeNote, zero-based, wrapping
  int32_t notePeriod;
  uint8_t volumeSlideMemory;
  int32_t portamentoTarget;
  uint8_t portamentoSpeed;
  uint8_t finePortaDownMemory;
};

// The reset made when a cell names an instrument: sample volume and panning, envelopes from the start.
void resetInstrumentState(Channel* channel, const Sample* sample);
// One tick of an envelope (flag 2 volume, 4 panning is the update flag it sets).
void stepEnvelope(Channel* channel, const EnvelopePoint* points, uint8_t flags, uint8_t pointCount,
                  uint8_t sustain, uint8_t loopStart, uint8_t loopEnd, EnvelopeState* state,
                  uint8_t updateFlag);
// Adds this tick's auto-vibrato offset to periodDelta and flags the frequency.
void applyAutoVibrato(Channel* channel, const Instrument* instrument);
// Turns the flagged parts of the channel's state into its voice's parameters.
void updateVoice(Channel* channel, const Sample* sample, const Module* song);
