#pragma once
// Pieces of the command lines of the tools that render the show.
#include <cstddef>
#include <cstdint>
#include <functional>

// maxShowMs bounds the times the tools take.
#include "scenes/compose_frame.h"

// One "--name VALUE" option, or a "--name" switch that takes no value. A value goes to one place:
// a whole number within [low, high] to `number`, or else the text itself to `text`, or else to the
// option's own `parse`, false for a bad value. `given`, unless null, is set when the option
// appears; it is all a switch sets.
struct ValueOption {
  const char* name;
  long low, high;
  int32_t* number;
  const char** text;
  std::function<bool(const char*)> parse;
  bool* given;
  bool isSwitch = false;
};
// Takes argv[1..] as switches and "--name VALUE" pairs of the options; false after a message on
// standard error, headed by the tool's name, at the first option without a value, unknown or with a
// bad value.
bool parseValueOptions(const char* tool, int argc, char** argv, const ValueOption* options, size_t count);

// Parses a whole decimal argument within [low, high]; false for anything else.
bool parseIntArgument(const char* text, long low, long high, int32_t* value);
// Makes the directory unless it exists; false when path is not a directory afterwards.
bool makeOutputDirectory(const char* path);
