#pragma once
// Rules the song keeps so that it plays the same in our engine and in players that know more effects.
#include <string>
#include <vector>

#include "tools/songc/score.h"

// Walks the order list as the engine plays it and returns one message per broken rule: only the
// effects 3, 5, 9, C, E2, ED and F; 9xx only as 900; Cxx only beside a note and instrument whose
// sample volume it repeats; note delays shorter than the row; played notes inside the period table.
std::vector<std::string> checkScore(const Score& score, const std::vector<RenderedSample>& samples);
