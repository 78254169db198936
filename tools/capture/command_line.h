#pragma once
// Pieces of the command lines of the tools that render the show.
#include <cstdint>

// Times stay below 2^24 ms, where the show's float arithmetic is exact.
constexpr long maxShowMs = 16777215;

// Parses a whole decimal argument within [low, high]; false for anything else.
bool parseIntArgument(const char* text, long low, long high, int32_t* value);
// Makes the directory unless it exists; false when path is not a directory afterwards.
bool makeOutputDirectory(const char* path);
