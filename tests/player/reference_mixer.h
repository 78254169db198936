#pragma once
// The voice mixer's algorithm written out the plain way: one frame at a time, a 64-bit division per
// pass, loops stepped one subtraction or reflection at a time. Slow; a yardstick for the real mixer.
#include <cstdint>

#include "player/mixer.h"

// Adds frameCount frames of one voice to out, as mixVoices does for that voice.
void referenceMixVoice(Voice* v, int32_t frameCount, float* out);
