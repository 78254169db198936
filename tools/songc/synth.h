#pragma once
// Renders an instrument definition into its one 8-bit sample.
#include "tools/songc/score.h"

// Synthesizes the sample, sets its loop, normalizes it to the 8-bit range and picks the relative
// note that makes the definition's base note play at its own pitch; throws std::runtime_error on
// an unknown generator or parameter.
RenderedSample renderInstrument(const InstrumentDef& inst);
// Sample rate of a sample whose base note plays with the given relative note (Amiga table, C-4 = 8363 Hz).
double sampleRateFor(int baseNote, int relativeNote);
