#include "player/module.h"

#include <cstddef>

const Sample emptySample{};
const Instrument emptyInstrument{};

namespace {
// One zero value before the data keeps the interpolation's read in bounds when a loop step leaves
// the position a hair below a loop that starts at 0.
constexpr std::size_t leadingValues = 8;
constexpr std::size_t trailingValues = 8;
}  // namespace

int16_t* allocateSampleData(uint32_t length) {
  if (length == 0) return nullptr;
  int16_t* block = new int16_t[leadingValues + length + trailingValues]();
  return block + leadingValues;
}

void freeSampleData(int16_t* data) {
  if (data) delete[] (data - leadingValues);
}

void releaseModule(Module* song) {
  if (!song) return;
  if (song->instruments) {
    for (int i = 0; i < song->instrumentCount; ++i) {
      Instrument& instrument = song->instruments[i];
      for (int j = 0; j < instrument.sampleCount && j < maxSamplesPerInstrument; ++j) {
        const Sample* sample = instrument.samples[j];
        if (!sample || sample == &emptySample) continue;
        freeSampleData(sample->data);
        delete sample;
      }
    }
    delete[] song->instruments;
  }
  if (song->patterns) {
    for (int p = 0; p < song->patternCount; ++p) delete[] song->patterns[p].cells;
    delete[] song->patterns;
  }
  delete song;
}
