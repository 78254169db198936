#pragma once
// Lays a compiled song out as Extended Module bytes.
#include <cstdint>
#include <vector>

#include "tools/songc/score.h"

// The module file for the score with one rendered sample per instrument (same order); throws
// std::runtime_error when a value does not fit the format.
std::vector<uint8_t> writeExtendedModule(const Score& score, const std::vector<RenderedSample>& samples);
